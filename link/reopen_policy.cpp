// The pauses between the tries to open a dropped link again.
#include "link/reopen_policy.h"

#include <algorithm>

static uint32_t doubled(uint32_t pauseMs) {
    return std::min(pauseMs * 2, LINK_REOPEN_LONGEST_MS);
}

uint32_t ReopenPolicy::dropped(Clock::time_point now) {
    pending_ = true;
    const bool soon = now - reopenedAt_ < std::chrono::milliseconds(LINK_REOPEN_LONGEST_MS);
    pauseMs_ = soon ? doubled(pauseMs_) : LINK_REOPEN_FIRST_MS;
    return pauseMs_;
}

uint32_t ReopenPolicy::tryFailed() {
    pauseMs_ = doubled(pauseMs_);
    return pauseMs_;
}

void ReopenPolicy::reopened(Clock::time_point now) {
    pending_ = false;
    reopenedAt_ = now;
}

bool ReopenPolicy::cancel() {
    reopenedAt_ = {}; // the user's own open starts afresh
    const bool was = pending_;
    pending_ = false;
    return was;
}
