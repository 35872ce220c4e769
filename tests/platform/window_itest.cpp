// The window layer on the real offscreen platform: routing, posting and sending across
// threads, timers, stale handles, sends served while a modal dialog runs, and what each kind
// of window does with what its procedure passes on or leaves behind.
#include "platform/os/thread.h"
#include "platform/testing/test_input.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"
#include "tests/support/recording_window.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Two test procedures answer messages in ways that tell them apart, and the tests send, post and
// start timers at windows of those classes, on the test's own thread and on a second one.
// RecorderProc appends what it receives to g_seen, which SeenSoFar copies out under g_seenLock.
// Where another thread's send has to be answered by a window of the test thread, the test keeps
// processing events, or runs a dialog, until the answer is there, and joins only afterwards.
struct Seen {
    Window w;
    Msg msg;
    MsgParam mp1, mp2;
};

// Guards g_seen, because RecorderProc also runs on a ServingThread while the test thread polls the
// list.
std::mutex g_seenLock;
std::vector<Seen> g_seen;

// Returns a copy, so a caller can walk the messages without holding the lock while more arrive.
std::vector<Seen> SeenSoFar() {
    std::lock_guard lock(g_seenLock);
    return g_seen;
}

// Records every message and answers mp1 + 1000, so a send's result tells who answered.
MsgResult RecorderProc(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    // Other messages a window receives are left out, since they would upset tests that count
    // entries or look at the first one.
    if (msg >= MSG_USER || msg == MSG_TIMER) {
        std::lock_guard lock(g_seenLock);
        g_seen.push_back({w, msg, mp1, mp2});
    }
    // A user message with a small mp1 never gets 0 as its answer, so 0 can stand for "not
    // answered": 42 gives 1042.
    return msg >= MSG_USER ? mp1 + 1000 : 0;
}

MsgResult DoublerProc(Window, Msg msg, MsgParam mp1, MsgParam) {
    return msg >= MSG_USER ? mp1 * 2 : 0;
}

// A procedure placed in front of a window's own that leaves everything to the default.
MsgResult PassOnProc(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    return DefaultProc(w, msg, mp1, mp2);
}

class WindowLayer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RegisterWindowClass("TestRecorder", RecorderProc);
        RegisterWindowClass("TestDoubler", DoublerProc);
    }
    // The list is shared by the whole process, so each test has to start by emptying it.
    void SetUp() override {
        std::lock_guard lock(g_seenLock);
        g_seen.clear();
    }
};

// An engine-like thread with its own queue and one object window.
struct ServingThread {
    explicit ServingThread(const char *cls) {
        // The thread is started in the constructor's body, when ready and window are already
        // constructed; started from the initializer of thread, it could use them too early.
        thread = Thread(64000, [this, cls] {
            CreateMessageQueue();
            window = CreateObjectWindow(cls, 0);
            // Posted after window is stored, so whoever waited for it reads the finished handle.
            ready.post();
            RunMessageLoop();
            DestroyMessageQueue();
        });
        ready.wait();
    }
    ~ServingThread() {
        // The quit has to come before the join, which waits for the message loop to end.
        PostMsg(window, MSG_QUIT);
        thread.join();
    }
    Thread thread;
    EventSem ready;
    // Atomic because the serving thread writes it and the test thread reads it.
    std::atomic<Window> window{0};
};
} // namespace

TEST_F(WindowLayer, SameNumberMeansWhatTheTargetClassSays) {
    Window a = CreateWindow("TestRecorder", 0, 0, 1, 0);
    Window b = CreateWindow("TestDoubler", 0, 0, 2, 0);
    EXPECT_EQ(SendMsg(a, MSG_USER + 2, 5), 1005u);
    EXPECT_EQ(SendMsg(b, MSG_USER + 2, 5), 10u);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(WindowLayer, StaleAndNullHandlesFailQuietly) {
    Window a = CreateWindow("TestRecorder", 0, 0, 1, 0);
    DestroyWindow(a);
    ProcessEvents(20);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(PostMsg(a, MSG_USER + 1));
    // RecorderProc would have answered 1003, so 0 shows that the message was not delivered.
    EXPECT_EQ(SendMsg(a, MSG_USER + 1, 3), 0u);
    EXPECT_FALSE(PostMsg(0, MSG_USER + 1));
    Window b = CreateWindow("TestRecorder", 0, 0, 1, 0);
    EXPECT_NE(a, b) << "a reused slot must get a new handle";
    DestroyWindow(b);
}

TEST_F(WindowLayer, PostsFromAnotherThreadArriveInOrder) {
    Window ui = CreateWindow("TestRecorder", 0, 0, 1, 0);
    std::thread poster([ui] {
        for (MsgParam i = 0; i < 200; ++i)
            PostMsg(ui, MSG_USER + 9, i);
    });
    poster.join();
    ASSERT_TRUE(ProcessEventsUntil([] { return SeenSoFar().size() == 200; }, 5000));
    auto seen = SeenSoFar();
    for (MsgParam i = 0; i < 200; ++i)
        EXPECT_EQ(seen[i].mp1, i);
    DestroyWindow(ui);
}

TEST_F(WindowLayer, EngineSendsToTheUserInterfaceAndGetsTheResult) {
    Window ui = CreateWindow("TestRecorder", 0, 0, 1, 0);
    std::atomic<MsgResult> result{0};
    std::thread engine([&] { result = SendMsg(ui, MSG_USER + 3, 42); });
    // The send is served by this thread, so joining the engine first would leave both threads
    // waiting for each other.
    ASSERT_TRUE(ProcessEventsUntil([&] { return result.load() != 0; }, 5000));
    engine.join();
    EXPECT_EQ(result.load(), 1042u);
    DestroyWindow(ui);
}

TEST_F(WindowLayer, UserInterfacePostsToAnEngineQueueAndItsTimerTicks) {
    ServingThread engine("TestRecorder");
    EXPECT_TRUE(PostMsg(engine.window, MSG_USER + 7, 1));
    EXPECT_TRUE(StartTimer(engine.window, TID_DUMP_CAPTURE, 20));
    ASSERT_TRUE(ProcessEventsUntil(
        [] {
            int ticks = 0;
            for (auto &s : SeenSoFar())
                ticks += s.msg == MSG_TIMER && s.mp1 == TID_DUMP_CAPTURE;
            return ticks >= 2;
        },
        5000));
    StopTimer(engine.window, TID_DUMP_CAPTURE);
    auto seen = SeenSoFar();
    ASSERT_FALSE(seen.empty());
    // The message was posted before the timer was started, so it has to come ahead of every tick.
    EXPECT_EQ(seen.front().msg, MSG_USER + 7);
}

TEST_F(WindowLayer, SendToAWindowDestroyedBeforeItIsServedDoesNotHang) {
    Window ui = CreateWindow("TestRecorder", 0, 0, 1, 0);
    std::atomic<bool> returned{false};
    std::thread engine([&] {
        SendMsg(ui, MSG_USER + 3, 1);
        returned = true;
    });
    // The engine may call SendMsg before or after this line; in either order the call has to
    // return.
    DestroyWindow(ui); // before the user-interface thread served the send
    ASSERT_TRUE(ProcessEventsUntil([&] { return returned.load(); }, 5000));
    engine.join();
}

TEST_F(WindowLayer, CrossThreadSendIsServedWhileAModalDialogRuns) {
    Window ui = CreateWindow("TestRecorder", 0, 0, 1, 0);
    std::atomic<MsgResult> result{0};
    std::thread engine([&] {
        // Waiting for the dialog makes sure that the send falls into RunDialog's own loop and not
        // before it.
        while (ActiveDialog() == 0)
            SleepMs(5);
        result = SendMsg(ui, MSG_USER + 4, 7);
        // Ends the dialog with result 2, and only after the send was answered, so RunDialog cannot
        // return too early.
        PostMsg(ActiveDialog(), MSG_COMMAND, 2, CMDSRC_PUSHBUTTON);
    });
    // Dialog 200 is the presentation dialog; DefaultDialogProc ends it on Cancel.
    uint32_t r = RunDialog(0, DLG_PRESENTATION, DefaultDialogProc, 0);
    engine.join();
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(result.load(), 1007u);
    DestroyWindow(ui);
}

TEST_F(WindowLayer, AnEntryFieldsDefaultHandlingEditsOrHandsTheKeyToItsOwner) {
    testkit::RecordingFrame frame{400, 200};
    Window entry = CreateEntryField(frame.client(), ID_ENTRY, 260);
    ASSERT_NE(entry, 0u);
    // From here on the field's keys reach it only through DefaultProc, which must still find the
    // entry field's own handling.
    SubclassWindow(entry, PassOnProc);
    struct Case {
        const char *what;
        uint32_t vk, ch;
        const char *text;  // the field's text after the press and release
        size_t ownersKeys; // of them, what reached the owner
    } cases[] = {
        {"a character", VK_NONE, 'a', "a", 0},
        {"a key the field does not keep", VK_UP, 0, "a", 2},
        {"Enter", VK_ENTER, 0, "a", 2},
        {"an editing key", VK_BACKSPACE, 0, "", 0},
    };
    // The cases build on each other in one field: the "a" typed first stays through Up and Enter
    // until Backspace removes it.
    for (const Case &c : cases) {
        // The frame's count keeps growing, so each case compares the difference: 2 for a key
        // handed on with its press and release.
        const size_t before = frame.client().count(MSG_KEY);
        ASSERT_TRUE(SimulateKey(entry, c.vk, c.ch)) << c.what;
        char text[32] = {};
        GetWindowText(entry, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.what;
        EXPECT_EQ(frame.client().count(MSG_KEY) - before, c.ownersKeys) << c.what;
    }
    DestroyWindow(entry);
}

TEST_F(WindowLayer, ADestroyedDialogTakesItsControlsWithIt) {
    Window dlg = LoadDialog(0, DLG_PRESENTATION, DefaultDialogProc, 0);
    ASSERT_NE(dlg, 0u);
    // The handles are fetched while the dialog exists, so that they can be checked after it is
    // gone.
    Window items[] = {DialogItem(dlg, IDC_PRES_DISPLAY_SIZE), DialogItem(dlg, IDC_PRES_PRINT_SIZE),
                      DialogItem(dlg, DID_OK)};
    for (Window item : items)
        ASSERT_TRUE(IsWindow(item));
    DestroyWindow(dlg);
    EXPECT_FALSE(IsWindow(dlg));
    for (Window item : items)
        EXPECT_FALSE(IsWindow(item)) << "a control's handle outlived its dialog";
}
