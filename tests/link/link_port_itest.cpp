// The link's port under its one lock, against a pseudo-terminal and a socket whose far end
// the test holds: writes of several threads land whole, a close waits for the write in
// progress, and no writer waits for a far end that takes nothing longer than the write
// time-out allows.
#include "link/link_session.h"

#include "core/link_state.h"
#include "link_test_support.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace linktest;

namespace {

// More than a pseudo-terminal's or a socket's buffers hold, so the write is in progress,
// waiting for room, for as long as the far end does not read.
constexpr size_t kLongWrite = 1024 * 1024;
// What a writer that is never let through waits at most before it is given up as hung.
constexpr auto kHung = std::chrono::seconds(30);

enum class Far { Pty, Socket };

const char *name_of(Far far) {
    return far == Far::Pty ? "pty" : "socket";
}

// The link opened through the engine's request, on a line or a socket whose far end only the
// test reads.
class PortLink : public LinkFixture {
  protected:
    // False (with a failure recorded) when the link does not open.
    bool Open(Far far) {
        if (far == Far::Pty) {
            pty = std::make_unique<TestPty>();
            if (!pty->open() || !OpenLink(pty->slavePath()))
                return false;
            end = pty.get();
            return true;
        }
        server = std::make_unique<TestServer>();
        if (!server->listenUnix(dir + "/far.sock") || !OpenLink(dir + "/far.sock"))
            return false;
        peer = server->accept(10000);
        end = &peer;
        return peer.valid();
    }
    // Closes the link and the far end, for the next case.
    void Close() {
        CloseLinkForShutdown();
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        peer.close();
        pty.reset();
        server.reset();
        end = nullptr;
    }

    std::unique_ptr<TestPty> pty;
    std::unique_ptr<TestServer> server;
    TestStream peer;
    TestStream *end = nullptr; // the far end of the open link
};

// The engine writes a long text (a macro's, say) that the debugger is slow to take, and keys
// of direct mode are typed meanwhile on the user-interface thread: each key waits for the
// text, so the debugger never finds a key inside it.
TEST_F(PortLink, WritesOfTwoThreadsLandWholeOneAfterTheOther) {
    for (Far far : {Far::Pty, Far::Socket}) {
        SCOPED_TRACE(name_of(far));
        ASSERT_TRUE(Open(far));
        const std::string text(kLongWrite, 'a');
        constexpr size_t kKeys = 20;
        std::atomic<bool> textSent{false};
        std::thread engineSide([&] { textSent = LinkSend(text.data(), text.size()); });
        SleepMs(100); // the text fills the far end's buffer and waits for room
        std::atomic<size_t> keysSent{0};
        std::thread keys([&] {
            for (size_t i = 0; i < kKeys; ++i)
                keysSent += LinkSend("k", 1) ? 1 : 0;
        });
        SleepMs(100); // the keys are waiting too
        const std::string got = end->readSome(text.size() + kKeys, 10000);
        engineSide.join();
        keys.join();
        EXPECT_TRUE(textSent);
        EXPECT_EQ(keysSent.load(), kKeys);
        ASSERT_EQ(got.size(), text.size() + kKeys);
        EXPECT_EQ(got.find('k'), text.size()) << "a key landed inside the text";
        EXPECT_EQ(got.substr(text.size()), std::string(kKeys, 'k'));
        Close();
    }
}

// The engine closes the link (a new UM_OPENLINK, shutdown) while a write is still waiting for
// the debugger to take it: the close waits for that write, which ends whole on the handle it
// began, and nothing is written after the close.
TEST_F(PortLink, ACloseWaitsForTheWriteInProgress) {
    for (Far far : {Far::Pty, Far::Socket}) {
        SCOPED_TRACE(name_of(far));
        ASSERT_TRUE(Open(far));
        const std::string text(kLongWrite, 'w');
        std::atomic<bool> sent{false}, done{false};
        std::thread writer([&] {
            sent = LinkSend(text.data(), text.size());
            done = true;
        });
        SleepMs(100); // the write waits for room
        ASSERT_FALSE(done.load()) << "the far end's buffer took the whole write";
        std::string got;
        std::thread farEnd([&] {
            SleepMs(150); // after the close has begun
            got = end->readSome(text.size(), 10000);
        });
        CloseLinkForShutdown(); // as the engine does, on this thread
        EXPECT_TRUE(done.load()) << "the close came back before the write ended";
        farEnd.join();
        writer.join();
        EXPECT_TRUE(sent) << "the write was cut off by the close";
        EXPECT_EQ(got.size(), text.size());
        EXPECT_EQ(got, text);
        EXPECT_EQ(g_link.port.handle(), 0u);
        EXPECT_FALSE(LinkSend("x", 1)) << "a closed link takes no write";
        Close();
    }
}

// A far end that takes nothing at all (a debugger stopped on a socket whose buffer is full)
// holds no writer for long: the engine's write ends within the write time-out, and a key of
// direct mode behind it waits for that and its own time-out, then fails as well.
TEST_F(PortLink, AFarEndThatTakesNothingHoldsNoWriterForLong) {
    for (Far far : {Far::Pty, Far::Socket}) {
        SCOPED_TRACE(name_of(far));
        ASSERT_TRUE(Open(far));
        const std::string text(8 * kLongWrite, 'n');
        auto engineSide =
            std::async(std::launch::async, [&] { return LinkSend(text.data(), text.size()); });
        SleepMs(100);
        auto key = std::async(std::launch::async, [] { return LinkSend("k", 1); });
        const bool ended = engineSide.wait_for(kHung) == std::future_status::ready &&
                           key.wait_for(kHung) == std::future_status::ready;
        if (!ended)
            end->close(); // lets the hung writers go, so the test can end
        ASSERT_TRUE(ended) << "a writer waits for a far end that takes nothing";
        EXPECT_FALSE(engineSide.get());
        EXPECT_FALSE(key.get());
        EXPECT_EQ(g_link.port.writeFailure(),
                  "Nothing could be written within the write time-out (is the line held by "
                  "flow control?)");
        Close();
    }
}

} // namespace
