// Private to the window layer: the message queue of a thread other than the user-interface one.
#pragma once

#include "platform/ui/window.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// A sender on another thread waits on this until the target's procedure has returned.
struct SendLatch {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    MsgResult result = 0;
    void complete(MsgResult r) {
        std::lock_guard lock(m);
        result = r;
        done = true;
        cv.notify_all();
    }
    MsgResult wait() {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return done; });
        return result;
    }
};

struct QueuedMsg {
    Window w;
    Msg msg;
    MsgParam mp1, mp2;
    std::shared_ptr<SendLatch> latch; // set for a cross-thread send
};

struct QueueTimer {
    Window w;
    uint32_t id;
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
};

struct ThreadQueue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<QueuedMsg> items;
    std::vector<QueueTimer> timers;
    bool alive = true;

    bool push(QueuedMsg item);
    // Waits for the next message or timer tick; false when the queue was shut down.
    bool next(QueuedMsg *out);
    void shutdown();
};

ThreadQueue *CurrentThreadQueue();
