// The engine stand-in of the tests.
#include "tests/support/test_engine.h"

#include "app/engine_requests.h"
#include "platform/os/fault_guard.h"

namespace testkit {

// Runs a recording window and its message loop on a new thread, whose hook serves table requests
// and passes other messages to `other`. The constructor waits until window_ is set, so handle()
// works as soon as it returns.
TestEngine::TestEngine(std::function<void()> atStart, std::function<void(const Posted &)> other) {
    EventSem ready;
    thread_ = Thread(256 * 1024, [this, &ready, atStart, other] {
        CreateMessageQueue();
        if (atStart)
            atStart();
        RecordingWindow engine(0, true);
        engine.hook = [other](const Posted &p) {
            if (FindRequestHandler(p.msg))
                RunGuarded([&] { ServeRequest(p.msg, Window(p.mp1), p.mp2); });
            else if (other)
                RunGuarded([&] { other(p); });
        };
        window_ = &engine;
        ready.post();
        RunMessageLoop();
        DestroyMessageQueue();
    });
    ready.wait();
}

TestEngine::~TestEngine() {
    // Ends the loop; the join then waits until window and queue are gone.
    PostMsg(handle(), MSG_QUIT);
    thread_.join();
}

} // namespace testkit
