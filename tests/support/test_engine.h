// An engine stand-in: an object window on a thread of its own, as the engine's is. It serves
// every request of the program's request table under the fault guard, as the engine does, and
// records everything it is given (the requests, the alerts it would forward, its timers).
#pragma once

#include "platform/os/thread.h"
#include "tests/support/recording_window.h"

#include <functional>

namespace testkit {

class TestEngine {
  public:
    // `atStart` runs on the engine thread before its window exists (a registration that
    // belongs to that thread); `other` sees there each message that is no request.
    explicit TestEngine(std::function<void()> atStart = {},
                        std::function<void(const Posted &)> other = {});
    ~TestEngine();
    TestEngine(const TestEngine &) = delete;
    TestEngine &operator=(const TestEngine &) = delete;

    Window handle() const { return window_->handle(); }
    operator Window() const { return handle(); }
    RecordingWindow &record() { return *window_; }

  private:
    Thread thread_;
    RecordingWindow *window_ = nullptr; // lives on the engine thread
};

} // namespace testkit
