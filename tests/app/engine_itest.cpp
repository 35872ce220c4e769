// The real engine thread and OBJECTWINPROC, talking to recording windows of the
// user-interface thread: start-up signal, request convention, alerts, the fault guard.
#include "app/engine_requests.h"
#include "app/engine_window.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "display/display_messages.h"
#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/profile_store.h"
#include "platform/thread.h"
#include "resources/dialog_ids.h"
#include "settings/profile_load.h"
#include "settings/user_profile.h"
#include "tests/support/app_windows.h"
#include "tests/support/recording_window.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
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
        dir_ =
            fs::temp_directory_path() /
            ("zelvon-engine-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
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
                            [](std::string_view, std::string_view, BoxIcon) {}});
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
