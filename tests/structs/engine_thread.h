// An object window on a thread of its own, as the engine's is, whose procedure the test
// chooses (it calls the engine's real request handlers).
#pragma once

#include "platform/thread.h"
#include "platform/window.h"

#include <atomic>
#include <string>

namespace structstest {

class EngineThread {
  public:
    EngineThread(const char *cls, WindowProc proc) {
        RegisterWindowClass(cls, proc); // false when already registered: the same class
        thread_ = Thread(256 * 1024, [this, name = std::string(cls)] {
            CreateMessageQueue();
            window_ = CreateObjectWindow(name, 0);
            ready_.post();
            RunMessageLoop();
            DestroyWindow(window_);
            DestroyMessageQueue();
        });
        ready_.wait();
    }
    ~EngineThread() {
        PostMsg(window_, MSG_QUIT);
        thread_.join();
    }
    Window window() const { return window_; }

  private:
    Thread thread_;
    std::atomic<Window> window_{0};
    EventSem ready_;
};

} // namespace structstest
