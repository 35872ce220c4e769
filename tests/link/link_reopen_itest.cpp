// A link that drops is reported and opened again by itself: a Unix socket whose server goes
// and comes back, a pseudo-terminal behind a stable name whose far end is replaced, with the
// engine stand-in serving the drop and the timed tries as the engine does.
#include "link/link_session.h"

#include "link_test_support.h"
#include "resources/timer_ids.h"
#include "settings/preferences.h"
#include "tests/support/test_engine.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace linktest;
namespace fs = std::filesystem;

namespace {

// Closes the link as the engine does at shutdown, on the engine's thread: only the engine
// touches the receive thread's record, and a drop it is handling must not meet a close here.
constexpr Msg kCloseOnEngine = MSG_USER + 900;

class LinkReopen : public LinkFixture {
  protected:
    void SetUp() override {
        LinkFixture::SetUp();
        g_app.closing = 0;
        tries = 0;
        engine_ = std::make_unique<TestEngine>(std::function<void()>{}, [this](const Posted &p) {
            if (p.msg == MSG_TIMER && p.mp1 == TID_LINK_REOPEN) {
                ++tries;
                OnLinkReopenTimer(engine_->handle());
            } else if (p.msg == kCloseOnEngine) {
                CloseLinkForShutdown();
                closed = true;
            }
        });
        g_app.engine = engine_->handle();
    }
    void TearDown() override {
        // As at shutdown: a drop of the peers that the test leaves behind starts no tries.
        // Posted: the engine may be sending a notice to the display, which is this thread.
        g_app.closing = 1;
        PostMsg(engine_->handle(), kCloseOnEngine);
        EXPECT_TRUE(WaitFor([&] { return closed.load(); }));
        engine_.reset(); // a drop reported before the close has been served too
        LinkFixture::TearDown();
        g_app.closing = 0;
    }
    // Opens the link through the engine, as the client's request does.
    bool OpenOnEngine(const std::string &name) {
        SetPortName(name);
        const size_t before = requester.count(UM_DONE);
        PostMsg(engine_->handle(), UM_OPENLINK, requester, 0);
        requester.waitFor(UM_DONE, before + 1);
        const Posted p = requester.posted().back();
        return p.msg == UM_DONE && p.mp1 == UM_OPENLINK && p.mp2 == 1;
    }
    // Lets time pass while this thread serves the display, which the engine sends its notices.
    static void Serve(int ms) {
        WaitFor([] { return false; }, ms);
    }
    bool Condition(uint32_t c, int limitMs = 10000) {
        return WaitFor([&] { return g_link.linkDown == c; }, limitMs);
    }
    bool Shows(const std::string &text, int limitMs = 10000) {
        return WaitFor([&] { return shown().find(text) != std::string::npos; }, limitMs);
    }
    std::string Dropped(const std::string &name) {
        return "--- The link to " + name + " closed; Zelvon opens it again when it is back ---\n";
    }
    std::string Reopened(const std::string &name) {
        return "--- The link to " + name + " is open again ---\n";
    }

    std::unique_ptr<TestEngine> engine_;
    std::atomic<int> tries{0};
    std::atomic<bool> closed{false};
};

// The server goes away in the middle of a line and comes back a second later: the drop is in
// the title at once, the line before it stays unfinished, and what the new server says
// begins a line of its own, in the display and in the log alike.
TEST_F(LinkReopen, ASocketServerThatComesBackIsReadWithoutTheUser) {
    const std::string path = dir + "/dbg.sock", log = dir + "/out.log";
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    auto server = std::make_unique<TestServer>();
    ASSERT_TRUE(server->listenUnix(path));
    ASSERT_TRUE(OpenOnEngine(path));
    TestStream peer = server->accept(10000);
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(peer.write("## unfinis"));
    ASSERT_TRUE(Shows("## unfinis"));
    const size_t statusBefore = client.count(UM_STATUS);
    peer.close();
    server.reset(); // the socket file goes with it
    ASSERT_TRUE(Condition(LINK_REOPENING));
    EXPECT_TRUE(WaitFor([&] { return client.count(UM_STATUS) > statusBefore; }));
    EXPECT_STREQ(LinkStatusText(), "Link down, reopening");
    EXPECT_TRUE(Shows(Dropped(path)));
    EXPECT_EQ(g_link.port.handle(), 0u) << "the dropped link is closed";
    EXPECT_FALSE(LinkSend("r\r", 2));

    Serve(1000);
    server = std::make_unique<TestServer>();
    ASSERT_TRUE(server->listenUnix(path));
    peer = server->accept(15000);
    ASSERT_TRUE(peer.valid()) << "reopened without the user";
    ASSERT_TRUE(peer.write("shed\r\n## "));
    ASSERT_TRUE(Shows("shed\n## "));
    EXPECT_TRUE(Condition(LINK_UP));
    EXPECT_STREQ(LinkStatusText(), "");
    const std::string want = "## unfinis\n" + Dropped(path) + Reopened(path) + "shed\n## ";
    EXPECT_EQ(shown(), want);
    EXPECT_TRUE(LinkSend("r\r", 2));
    EXPECT_EQ(peer.readSome(2, 10000), "r\r");
    LogClose();
    EXPECT_EQ(ReadFile(log), want);
}

// A serial adapter unplugged and plugged in again under its stable name: here a
// pseudo-terminal behind a link that is moved to the new one, as /dev/serial/by-id is.
TEST_F(LinkReopen, ADeviceBackUnderTheSameNameIsOpenedAgain) {
    const std::string name = dir + "/ttyDBG";
    auto first = std::make_unique<TestPty>();
    ASSERT_TRUE(first->open());
    fs::create_symlink(first->slavePath(), name);
    ASSERT_TRUE(OpenOnEngine(name));
    ASSERT_EQ(g_link.port.kind(), LINK_SERIAL);
    ASSERT_TRUE(first->write("before\r\n"));
    ASSERT_TRUE(Shows("before\n"));
    first->hangUp();
    ASSERT_TRUE(Condition(LINK_REOPENING));
    ASSERT_TRUE(Shows(Dropped(name)));

    TestPty second;
    ASSERT_TRUE(second.open());
    fs::remove(name);
    fs::create_symlink(second.slavePath(), name);
    ASSERT_TRUE(Condition(LINK_UP, 15000));
    ASSERT_TRUE(second.write("after\r\n"));
    ASSERT_TRUE(Shows(Reopened(name) + "after\n"));
    EXPECT_TRUE(LinkSend("r\r", 2));
    EXPECT_EQ(second.readSome(2, 10000), "r\r");
}

// The device that comes back under another name is not opened, and the name that stays away
// is tried with a growing pause, never in a loop.
TEST_F(LinkReopen, ADeviceBackUnderAnotherNameIsLeftAloneAndTheTriesSlowDown) {
    const std::string name = dir + "/ttyDBG";
    TestPty first;
    ASSERT_TRUE(first.open());
    fs::create_symlink(first.slavePath(), name);
    ASSERT_TRUE(OpenOnEngine(name));
    fs::remove(name);
    first.hangUp();
    ASSERT_TRUE(Condition(LINK_REOPENING));
    TestPty second;
    ASSERT_TRUE(second.open());
    fs::create_symlink(second.slavePath(), dir + "/ttyOTHER");
    const auto start = std::chrono::steady_clock::now();
    Serve(4000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(g_link.port.handle(), 0u);
    EXPECT_EQ(g_link.linkDown.load(), uint32_t(LINK_REOPENING));
    // Pauses of 0.25, 0.5, 1, 2 and then 4 s: four tries in the first 3.75 s.
    EXPECT_GE(tries.load(), 3);
    EXPECT_LE(tries.load(), 1 + int(seconds / (LINK_REOPEN_FIRST_MS / 1000.0)) / 4)
        << "the pause grows";
    EXPECT_LE(tries.load(), 5);
    EXPECT_EQ(second.readSome(1, 200), "") << "nothing opened the other device";
}

// A peer that takes each connection and drops it at once (a device that opens but hangs up)
// is not reopened in a loop: the pause keeps growing across the drops.
TEST_F(LinkReopen, APeerThatDropsEachConnectionAtOnceIsTriedEverLessOften) {
    const std::string path = dir + "/dbg.sock";
    TestServer server;
    ASSERT_TRUE(server.listenUnix(path));
    std::atomic<bool> stop{false};
    std::atomic<int> accepted{0};
    std::thread peer([&] {
        while (!stop) {
            TestStream s = server.accept(100);
            if (s.valid())
                ++accepted; // and closed at once
        }
    });
    ASSERT_TRUE(OpenOnEngine(path));
    Serve(5000);
    stop = true;
    peer.join();
    // The open, then pauses of 0.25, 0.5, 1, 2 s and so on: at most six connections in five
    // seconds, where a pause that began afresh at each drop would make a dozen or more.
    EXPECT_GE(accepted.load(), 3) << shown();
    EXPECT_LE(accepted.load(), 6);
}

// With the preference off the link stays as the drop left it, and nothing is tried.
TEST_F(LinkReopen, TheOffChoiceLeavesTheLinkClosed) {
    g_preferences.reopenLink = REOPEN_OFF;
    const std::string path = dir + "/dbg.sock";
    auto server = std::make_unique<TestServer>();
    ASSERT_TRUE(server->listenUnix(path));
    ASSERT_TRUE(OpenOnEngine(path));
    TestStream peer = server->accept(10000);
    ASSERT_TRUE(peer.write("## "));
    ASSERT_TRUE(Shows("## "));
    peer.close();
    ASSERT_TRUE(Condition(LINK_DOWN));
    EXPECT_STREQ(LinkStatusText(), "Link down");
    EXPECT_TRUE(client.waitFor(UM_RECEIVEENDED));
    server->close();
    ASSERT_TRUE(server->listenUnix(path));
    EXPECT_FALSE(server->accept(1500).valid());
    EXPECT_EQ(tries.load(), 0);
    EXPECT_EQ(shown(), "## ") << "nothing is added to the display";
}

// The user's own open during the tries ends them: the old name is not taken back later.
TEST_F(LinkReopen, AnOpenOfTheUsersEndsTheTries) {
    const std::string path = dir + "/dbg.sock", other = dir + "/other.sock";
    auto server = std::make_unique<TestServer>();
    ASSERT_TRUE(server->listenUnix(path));
    ASSERT_TRUE(OpenOnEngine(path));
    TestStream peer = server->accept(10000);
    ASSERT_TRUE(peer.valid());
    peer.close();
    server.reset();
    ASSERT_TRUE(Condition(LINK_REOPENING));
    TestServer second;
    ASSERT_TRUE(second.listenUnix(other));
    ASSERT_TRUE(OpenOnEngine(other));
    TestStream otherPeer = second.accept(10000);
    ASSERT_TRUE(otherPeer.valid());
    EXPECT_EQ(g_link.linkDown.load(), uint32_t(LINK_UP));
    server = std::make_unique<TestServer>();
    ASSERT_TRUE(server->listenUnix(path));
    EXPECT_FALSE(server->accept(1500).valid()) << "the old name stays closed";
    ASSERT_TRUE(otherPeer.write("here\r\n"));
    EXPECT_TRUE(Shows("here\n"));
}

} // namespace
