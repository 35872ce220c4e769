// Message queues for the engine and receive threads: a mutex, a condition variable and a
// deque, with timers served by the timed wait.
#include "platform/ui/thread_queue.h"

#include <algorithm>

bool ThreadQueue::push(QueuedMsg item) {
    std::lock_guard lock(m);
    if (!alive)
        return false;
    items.push_back(std::move(item));
    cv.notify_one();
    return true;
}

bool ThreadQueue::next(QueuedMsg *out) {
    std::unique_lock lock(m);
    for (;;) {
        if (!items.empty()) {
            *out = std::move(items.front());
            items.pop_front();
            return true;
        }
        if (!alive)
            return false;
        auto now = std::chrono::steady_clock::now();
        auto earliest = std::min_element(timers.begin(), timers.end(),
                                         [](auto &a, auto &b) { return a.due < b.due; });
        if (earliest == timers.end()) {
            cv.wait(lock);
            continue;
        }
        if (earliest->due <= now) {
            // Like the window system's timer messages, a late tick is not repeated.
            earliest->due = now + earliest->period;
            *out = {earliest->w, MSG_TIMER, earliest->id, 0, nullptr};
            return true;
        }
        cv.wait_until(lock, earliest->due);
    }
}

void ThreadQueue::shutdown() {
    std::deque<QueuedMsg> left;
    {
        std::lock_guard lock(m);
        alive = false;
        left.swap(items);
        timers.clear();
    }
    for (auto &item : left)
        if (item.latch)
            item.latch->complete(0);
}
