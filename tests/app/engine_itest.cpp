// The real engine thread and OBJECTWINPROC, talking to recording windows of the
// user-interface thread: start-up signal, request convention, alerts, the fault guard.
#include "app/engine_requests.h"
#include "app/engine_window.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "platform/os/profile_store.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"
#include "settings/profile_load.h"
#include "settings/user_profile.h"
#include "tests/support/app_windows.h"
#include "tests/support/child_program.h"
#include "tests/support/recording_window.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace testkit;

namespace {
std::mutex g_lock;
std::vector<uint32_t> g_tones;
int g_noteAlarms = 0;

// A request only the tests have: it faults as mp2 says (1 a null write, 2 an integer division
// by zero) and otherwise answers 1.
constexpr Msg UM_TEST_FAULT = MSG_USER + 201;

RequestAnswer FaultingRequest(Window, MsgParam kind) {
    volatile int zero = 0;
    // Both volatile: the compiler may neither see the null nor drop the store.
    volatile int *volatile nowhere = nullptr;
    int result = 1;
    if (kind == 1)
        *nowhere = 1;
    else if (kind == 2)
        result = 1 / zero;
    return AnswerNow(MsgResult(result));
}

std::string ReadFileText(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Brings up the engine thread in a scratch directory whose profile names a port that does
// not exist, with recording windows standing in for the client and the display.
class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registered = [] {
            RegisterWindowClass(ENGINE_CLASS, OBJECTWINPROC);
            return RegisterEngineRequest(UM_TEST_FAULT, FaultingRequest);
        }();
        (void)registered;
        previous_ = fs::current_path();
        // A directory of its own: a name made from the test's would be shared with every other
        // run of it on the machine.
        dir_ = MakeTestDir();
        ASSERT_FALSE(dir_.empty());
        fs::current_path(dir_);
        UserProfileStruct p{};
        BuildDefaultProfile(&p, WindowPlacement{});
        std::strcpy(p.portName, (dir_ / "no-such-port").c_str());
        auto store = ProfileOpen("ZELVON.INI");
        ASSERT_TRUE(store);
        ASSERT_TRUE(ProfileWrite(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p));
        store.reset();

        {
            std::lock_guard lock(g_lock);
            g_tones.clear();
            g_noteAlarms = 0;
        }
        SetDesktopRecorder({[](Alarm a) {
                                std::lock_guard lock(g_lock);
                                g_noteAlarms += a == Alarm::Note;
                            },
                            [](uint32_t hz, uint32_t) {
                                std::lock_guard lock(g_lock);
                                g_tones.push_back(hz);
                            },
                            [](std::string_view, std::string_view, BoxIcon) {},
                            {}});
        display_.answer = [](const Posted &) { return MsgResult(0); }; // searches find nothing
        wire_.emplace(AppWindows{.client = client_, .display = display_});
        thread_ = Thread(ENGINE_STACK_SIZE, EngineThread);
        ASSERT_TRUE(client_.waitForMessage(UM_DONE, 0)) << "no start-up signal";
        engine_ = g_app.engine;
    }
    void TearDown() override {
        PostMsg(engine_, MSG_CLOSE);
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return thread_.join(std::chrono::milliseconds(0)); }, 10000));
        SetDesktopRecorder({});
        wire_.reset();
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    fs::path previous_, dir_;
    RecordingWindow client_{1}, display_{ID_DISPLAY};
    std::optional<WireAppWindows> wire_;
    Window engine_ = 0;
    Thread thread_;
};
} // namespace

TEST_F(Engine, StartUpSendsTheFontSizeAndReportsTheFailedOpenAfterItsSignal) {
    auto display = display_.posted();
    ASSERT_FALSE(display.empty());
    EXPECT_EQ(display.front().msg, UM_SETFONTSIZE);
    EXPECT_EQ(display.front().mp1, 10u);
    ASSERT_TRUE(client_.waitForMessage(UM_OPENFAILED, UM_OPENLINK));
    auto client = client_.posted();
    EXPECT_EQ(client.front().msg, UM_DONE) << "the alert comes after the start-up signal";
}

TEST_F(Engine, AnAlertIsSeenAfterTheRequestersDone) {
    ASSERT_TRUE(client_.waitForMessage(UM_OPENFAILED, UM_OPENLINK));
    client_.clear();
    PostMsg(engine_, UM_OPENLINK, client_);
    ASSERT_TRUE(client_.waitForMessage(UM_OPENFAILED, UM_OPENLINK));
    auto client = client_.posted();
    ASSERT_EQ(client.size(), 2u);
    EXPECT_EQ(client[0].msg, UM_DONE);
    EXPECT_EQ(client[0].mp1, UM_OPENLINK);
    EXPECT_EQ(client[0].mp2, 0u);
    EXPECT_EQ(client[1].msg, UM_OPENFAILED);
}

TEST_F(Engine, ARequestWithoutRequesterIsAnsweredToNobody) {
    PostMsg(engine_, UM_SEARCHAGAIN, 0); // the display answers 0: not found
    PostMsg(engine_, UM_SEARCHAGAIN, client_);
    ASSERT_TRUE(client_.waitForMessage(UM_DONE, UM_SEARCHAGAIN));
    int searches = 0;
    for (auto &s : display_.posted())
        searches += s.msg == UM_SEARCHNEXT;
    EXPECT_EQ(searches, 2);
    int dones = 0;
    for (auto &s : client_.posted())
        dones += s.msg == UM_DONE && s.mp1 == UM_SEARCHAGAIN;
    EXPECT_EQ(dones, 1);
    std::lock_guard lock(g_lock);
    EXPECT_EQ(g_noteAlarms, 2);
}

TEST_F(Engine, FaultsInAMessageSoundTwoTonesAndTheEngineGoesOn) {
    struct Case {
        const char *name;
        MsgParam kind;
    };
    for (Case c : {Case{"null dereference", 1}, Case{"integer division by zero", 2}}) {
        SCOPED_TRACE(c.name);
        client_.clear();
        {
            std::lock_guard lock(g_lock);
            g_tones.clear();
        }
        PostMsg(engine_, UM_TEST_FAULT, client_, c.kind);
        PostMsg(engine_, UM_TEST_FAULT, client_, 0); // served after the faulting one
        ASSERT_TRUE(client_.waitForMessage(UM_DONE, UM_TEST_FAULT));
        auto client = client_.posted();
        ASSERT_EQ(client.size(), 1u) << "the faulting request gets no UM_DONE";
        EXPECT_EQ(client[0].mp2, 1u);
        std::lock_guard lock(g_lock);
        EXPECT_EQ(g_tones, (std::vector<uint32_t>{660, 467}));
    }
}

TEST_F(Engine, CloseSavesTheSettingsAndEndsTheThread) {
    g_profile.displayFontSize = 17;
    PostMsg(engine_, MSG_CLOSE);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return thread_.join(std::chrono::milliseconds(0)); }, 10000));
    auto store = ProfileOpen("ZELVON.INI");
    UserProfileStruct p{};
    ASSERT_EQ(ProfileRead(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p), sizeof p);
    EXPECT_EQ(p.displayFontSize, 17);
    EXPECT_EQ(display_.posted().size(), 1u) << "nothing but the font size reached the display";
}

// The receive thread blocked inside a log write (a FIFO nobody reads) must not hold up the
// engine's close: the settings are still saved, well within the shutdown watchdog's time.
TEST_F(Engine, CloseSavesTheSettingsWhileTheLogIsStuckInAFifo) {
    TestServer server;
    ASSERT_TRUE(server.listenUnix((dir_ / "dbg.sock").string()));
    std::strcpy(g_profile.portName, (dir_ / "dbg.sock").c_str());
    PostMsg(engine_, UM_OPENLINK, client_);
    ASSERT_TRUE(client_.waitForMessage(UM_DONE, UM_OPENLINK));
    TestStream peer = server.accept(10000);
    ASSERT_TRUE(peer.valid());

    const std::string fifo = (dir_ / "log.fifo").string();
    ASSERT_TRUE(MakeFifo(fifo));
    TestStream reader = OpenFifoReader(fifo); // never reads
    ASSERT_TRUE(LogOpen(fifo.c_str(), false));
    // More than the FIFO holds, from another thread: the receive thread blocks in the log.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::string lines(4000, 'y');
        for (int i = 0; i < 64 && !stop; ++i)
            if (!peer.write(lines + "\n"))
                break;
    });
    SleepMs(1000);

    g_profile.displayFontSize = 19;
    auto start = std::chrono::steady_clock::now();
    PostMsg(engine_, MSG_CLOSE);
    bool ended =
        ProcessEventsUntil([&] { return thread_.join(std::chrono::milliseconds(0)); }, 15000);
    auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    reader.close(); // the stuck write fails now, and the receive thread ends
    peer.close();
    writer.join();
    ASSERT_TRUE(ended) << "the engine's close did not finish";
    EXPECT_LT(took, std::chrono::milliseconds(SHUTDOWN_WATCHDOG_MS));
    auto store = ProfileOpen("ZELVON.INI");
    UserProfileStruct p{};
    ASSERT_EQ(ProfileRead(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p), sizeof p);
    EXPECT_EQ(p.displayFontSize, 19);
    EXPECT_FALSE(LogIsOpen());
    // The receive thread left behind ends once its write failed; the next test starts clean.
    EXPECT_TRUE(g_link.receiveEnded.wait(std::chrono::milliseconds(10000)));
    g_link.stopFlag = 0;
    g_link.receiveEnded.reset();
    ProcessEvents(100);
}

// A save behind a lock another program holds ends soon, unsaved, and the user is told; the
// next save, once the lock is gone, goes through.
TEST_F(Engine, ASaveBehindAHeldLockIsToldAndDoesNotHang) {
    TestChild holder;
    ASSERT_TRUE(holder.start({"sleep", "60"}));
    ASSERT_TRUE(testkit::WaitForProgram(holder.pid(), "sleep"));
    // The lock file names its owner: process id, program name and host (empty: this one).
    std::ofstream(dir_ / "ZELVON.INI.lock") << holder.pid() << "\nsleep\n\n";
    g_profile.displayFontSize = 21;
    auto start = std::chrono::steady_clock::now();
    PostMsg(engine_, UM_SAVESETTINGS, client_);
    ASSERT_TRUE(client_.waitForMessage(UM_DONE, UM_SAVESETTINGS));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    ASSERT_TRUE(client_.waitForMessage(UM_SAVEFAILED, 0));
    auto store = ProfileOpen("ZELVON.INI");
    UserProfileStruct p{};
    ProfileRead(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p);
    EXPECT_NE(p.displayFontSize, 21) << "nothing was written behind the lock";

    holder.terminate(); // its lock is now stale: the next save takes it over
    PostMsg(engine_, UM_SAVESETTINGS, client_);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            int dones = 0;
            for (auto &s : client_.posted())
                dones += s.msg == UM_DONE && s.mp1 == UM_SAVESETTINGS;
            return dones == 2;
        },
        5000));
    ProfileRead(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p);
    EXPECT_EQ(p.displayFontSize, 21);
    int failures = 0;
    for (auto &s : client_.posted())
        failures += s.msg == UM_SAVEFAILED;
    EXPECT_EQ(failures, 1);
}

// The engine's close, in its order: stop the receive thread and wait for it, wait 900 ms,
// close the log, save the settings, close the profile, and only then destroy the windows.
TEST_F(Engine, CloseRunsItsStepsInOrder) {
    TestServer server;
    ASSERT_TRUE(server.listenUnix((dir_ / "dbg.sock").string()));
    std::strcpy(g_profile.portName, (dir_ / "dbg.sock").c_str());
    PostMsg(engine_, UM_OPENLINK, client_);
    ASSERT_TRUE(client_.waitForMessage(UM_DONE, UM_OPENLINK));
    TestStream peer = server.accept(10000);
    ASSERT_TRUE(peer.valid());
    const std::string log = (dir_ / "close.log").string();
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    ASSERT_TRUE(peer.write("last words\n"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return ReadFileText(log) == "last words\n"; }, 5000));
    g_profile.displayFontSize = 23;

    struct AtDestroy {
        bool seen = false, receiveEnded = false, linkClosed = false, logClosed = false;
        bool profileClosed = false;
        int savedFontSize = 0;
        std::chrono::milliseconds after{0};
    } at;
    const auto start = std::chrono::steady_clock::now();
    display_.onDestroy = [&] {
        if (at.seen)
            return;
        at.seen = true;
        at.receiveEnded = g_link.receiveEnded.posted();
        at.linkClosed = g_link.port.handle() == 0;
        at.logClosed = !LogIsOpen();
        at.profileClosed = !ProfileIsOpen();
        auto store = ProfileOpen("ZELVON.INI");
        UserProfileStruct p{};
        ProfileRead(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p);
        at.savedFontSize = p.displayFontSize;
        at.after = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    };
    PostMsg(engine_, MSG_CLOSE);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return thread_.join(std::chrono::milliseconds(0)); }, 15000));
    display_.onDestroy = nullptr;
    ASSERT_TRUE(at.seen) << "the engine destroyed the display window";
    EXPECT_TRUE(at.receiveEnded);
    EXPECT_TRUE(at.linkClosed);
    EXPECT_TRUE(at.logClosed);
    EXPECT_EQ(at.savedFontSize, 23) << "saved before the windows went";
    EXPECT_TRUE(at.profileClosed);
    EXPECT_GE(at.after, std::chrono::milliseconds(900));
    EXPECT_EQ(ReadFileText(log), "last words\n") << "the log was closed after the last read";
    g_link.stopFlag = 0; // as a new process would have it
    g_link.receiveEnded.reset();
}
