// When a link that dropped is tried again: the pauses between the tries and the name tried.
// Decisions only; the link's session (link/link_session.h) makes the tries, times them and
// tells the user.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The pauses between two tries: doubled after each failed one, up to the longest, so a name
// that stays away costs a failed open every few seconds and nothing more. A link that drops
// again within the longest pause of being reopened goes on from the pause it had reached.
constexpr uint32_t LINK_REOPEN_FIRST_MS = 250;
constexpr uint32_t LINK_REOPEN_LONGEST_MS = 4000;

class ReopenPolicy {
  public:
    using Clock = std::chrono::steady_clock;

    // The link is open under `name`, the one a drop tries again: a device that comes back
    // under another name stays shut.
    void opened(const std::string &name) { name_ = name; }
    // The link dropped at `now`: tries are pending; returns the pause before the first.
    uint32_t dropped(Clock::time_point now);
    // A try failed: returns the pause before the next.
    uint32_t tryFailed();
    // A try opened the link again at `now`.
    void reopened(Clock::time_point now);
    // No more tries (the user's own open, shutdown, the preference turned off): the next drop
    // starts with the first pause. Returns whether tries were pending.
    bool cancel();

    bool pending() const { return pending_; }
    const std::string &name() const { return name_; }

  private:
    bool pending_ = false;
    uint32_t pauseMs_ = LINK_REOPEN_FIRST_MS;
    // When the last try succeeded: a link that drops again soon after (a device that opens
    // but hangs up at once) goes on with the pause it had reached rather than the first one.
    Clock::time_point reopenedAt_{};
    std::string name_;
};
