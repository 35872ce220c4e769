// The "Logfile Settings" dialog on real widgets, with its requests served by a real engine
// thread that runs the engine's log handlers.
#include "app/engine_requests.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/log_file.h"
#include "output/log_dialog.h"
#include "output/log_requests.h"
#include "platform/os/thread.h"
#include "resources/dialog_ids.h"
#include "settings/user_profile.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/text_preferences.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;

// The requests the engine served, counted on its own thread.
std::atomic<int> g_opens{0}, g_closes{0};
// Button id carried by the last UM_OPENLOG. SetUp resets the two counters but not this, so read it
// only after an open was served in the same test.
std::atomic<MsgParam> g_lastButton{0};

// Counts each request before passing it to ServeRequest. By the time the dialog sees an answer,
// the counters and g_lastButton already include that request, and the test thread can compare them
// without waiting.
MsgResult TESTENGINEPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case UM_OPENLOG:
        ++g_opens;
        g_lastButton = mp2;
        ServeRequest(UM_OPENLOG, Window(mp1), mp2);
        return 0;
    case UM_CLOSELOG:
        ++g_closes;
        ServeRequest(UM_CLOSELOG, Window(mp1), 0);
        return 0;
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

// An object window on a thread of its own, as the engine's is.
class EngineThread {
  public:
    EngineThread() {
        // The static makes the class register once per process, although every test builds its own
        // EngineThread.
        static bool registered = RegisterWindowClass("ZelvonTestLogEngine", TESTENGINEPROC);
        (void)registered;
        // The queue must exist before the window, and the window before the loop that serves it,
        // all on this one thread. window_ is set before ready_ is posted, so whoever waits on
        // ready_ finds the handle in place.
        thread_ = Thread(256 * 1024, [this] {
            CreateMessageQueue();
            window_ = CreateObjectWindow("ZelvonTestLogEngine", 0);
            ready_.post();
            RunMessageLoop();
            DestroyMessageQueue();
        });
        // Without this wait SetUp could copy a zero handle into g_app.engine, which is how a
        // missing engine looks to the dialog.
        ready_.wait();
    }
    // MSG_QUIT ends RunMessageLoop, and the thread then destroys its own queue. The join has to
    // finish before the members go, because the thread's lambda uses window_ and ready_ through
    // this.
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

// The log, g_profile and g_app are process-wide, so each test resets them in SetUp. The members
// exist before SetUp and outlive TearDown, so the engine thread is already running when its handle
// is stored, and the log is closed before dir_ goes.
class LogDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        LogClose();
        BuildDefaultProfile(&g_profile, Placement(10, 10, 600, 400));
        // Must follow BuildDefaultProfile, which fills the whole record and would replace the
        // name.
        StoreName(dir_.file("ZELVON.LOG"));
        g_app.engine = engine_.window();
        g_app.client = client_;
        g_opens = 0;
        g_closes = 0;
    }
    void TearDown() override { LogClose(); }
    // Zeroes the field first and copies at most its size less one, so the name stays terminated
    // and no bytes of a longer, earlier name remain behind it.
    static void StoreName(const std::string &name) {
        std::memset(g_profile.logFileName, 0, sizeof g_profile.logFileName);
        std::strncpy(g_profile.logFileName, name.c_str(), sizeof g_profile.logFileName - 1);
    }
    // Runs the dialog modally with the script acting as its user, and returns the dialog's own
    // result: 1 when a button carried its action through, 2 after Cancel.
    uint32_t Run(const std::function<void(Window)> &script) {
        return ModalDriver::Drive([] { return RunLogDialog(0); }, script);
    }
    // Presses a button that makes a request and serves the loop until the dialog closed or
    // answered; true when it closed.
    static bool PressAndWait(Window dlg, uint32_t button, size_t boxesBefore,
                             const DesktopLog &desk) {
        PressItem(dlg, button);
        // An engine request is answered later, through the message loop, so either outcome has to
        // be waited for. boxesBefore is the number of boxes already recorded; a smaller number
        // would end the wait at once on an old box.
        WaitFor([&] { return ActiveDialog() != dlg || desk.boxes.size() > boxesBefore; });
        return ActiveDialog() != dlg;
    }
    // The first button is one control with two captions, "OK" and "Overwrite", so its text tells
    // which action a press would take.
    static void ExpectLabels(Window dlg, const char *button1, bool appendEnabled) {
        EXPECT_EQ(ItemText(dlg, IDC_LOG_OVERWRITE), button1);
        EXPECT_EQ(IsItemEnabled(dlg, IDC_LOG_APPEND), appendEnabled);
    }

    EngineThread engine_;
    LiveRecordGuard live_;
    ScratchDir dir_;
    RecordingWindow client_;
    DesktopLog desk_;
    // Holds a pointer to desk_, so desk_ must be declared before it. A test may assign a fresh
    // DesktopLog to desk_, since the address stays the same.
    RecordDesktop recording_{&desk_};
};

TEST_F(LogDialog, OpensOnTheNameWithLoggingOff) {
    const uint32_t result = Run([&](Window dlg) {
        EXPECT_EQ(ItemText(dlg, IDC_LOG_FILENAME), dir_.file("ZELVON.LOG"));
        EXPECT_FALSE(ItemChecked(dlg, IDC_LOG_ENABLE));
        ExpectLabels(dlg, "OK", false);
        PressItem(dlg, IDC_LOG_OVERWRITE); // "OK": nothing to do
    });
    EXPECT_EQ(result, 1u);
    // Neither counter can go below zero, so a sum of 0 proves that no request of either kind was
    // served.
    EXPECT_EQ(g_opens + g_closes, 0);
    EXPECT_FALSE(LogIsOpen());
}

TEST_F(LogDialog, WhileLoggingOkKeepsTheLogRunning) {
    // Opened directly and not through the engine, so g_opens stays 0 and any request counted later
    // comes from the dialog.
    ASSERT_TRUE(LogOpen(g_profile.logFileName, false));
    const uint32_t result = Run([&](Window dlg) {
        EXPECT_TRUE(ItemChecked(dlg, IDC_LOG_ENABLE));
        ExpectLabels(dlg, "OK", false);
        PressItem(dlg, IDC_LOG_OVERWRITE);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(g_opens + g_closes, 0);
    EXPECT_TRUE(LogIsOpen());
}

TEST_F(LogDialog, TheLabelsFollowTheLastStateOfTheBox) {
    struct Step {
        bool boxOn;
        const char *button1;
        bool appendEnabled;
    };
    struct Case {
        bool logging;
        std::vector<Step> clicks; // the state after each click on the box
    };
    // "Overwrite" and Append are offered when the box is on and no log is running. With a log
    // already open, switching the box off and on again still gives "OK", because the clicks alone
    // have not closed anything.
    const Case cases[] = {
        {false, {{true, "Overwrite", true}, {false, "OK", false}, {true, "Overwrite", true}}},
        {true, {{false, "OK", false}, {true, "OK", false}, {false, "OK", false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logging ? "logging" : "not logging");
        if (c.logging) {
            ASSERT_TRUE(LogOpen(g_profile.logFileName, false));
        }
        Run([&](Window dlg) {
            for (const Step &step : c.clicks) {
                PressItem(dlg, IDC_LOG_ENABLE);
                EXPECT_EQ(ItemChecked(dlg, IDC_LOG_ENABLE), step.boxOn);
                ExpectLabels(dlg, step.button1, step.appendEnabled);
            }
            // Cancel drops whatever state the box was left in, which is why both counters must
            // still be 0 afterwards.
            PressItem(dlg, IDC_LOG_CANCEL);
        });
        EXPECT_EQ(g_opens + g_closes, 0);
        LogClose();
    }
}

TEST_F(LogDialog, OverwriteEmptiesTheFileAndAppendAddsToIt) {
    struct Case {
        uint32_t button;
        const char *after;
    };
    const Case cases[] = {{IDC_LOG_OVERWRITE, "new\n"}, {IDC_LOG_APPEND, "old\nnew\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Written anew for each button; otherwise the append case would start from the "new\n"
        // left by the overwrite case.
        WriteFile(g_profile.logFileName, "old\n");
        // Forgets the UM_STATUS of the previous case, which would otherwise satisfy the wait at
        // the end of this one.
        client_.clear();
        const uint32_t result = Run([&](Window dlg) {
            PressItem(dlg, IDC_LOG_ENABLE);
            PressItem(dlg, c.button);
            // Pending: the dialog waits for the engine, disabled.
            EXPECT_FALSE(IsWindowEnabled(dlg));
            // Checked before WaitFor, because that call serves the loop and so lets the engine's
            // answer in, which ends the pending state.
            for (uint32_t id :
                 {IDC_LOG_OVERWRITE, IDC_LOG_CANCEL, IDC_LOG_APPEND, IDC_LOG_ENABLE}) {
                EXPECT_FALSE(IsItemEnabled(dlg, id)) << id;
            }
            WaitFor([&] { return ActiveDialog() != dlg; });
        });
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(g_lastButton.load(), MsgParam(c.button));
        ASSERT_TRUE(LogIsOpen());
        LogWriteText("new\n");
        // Ends the writing before the file is read back, and lets the next case start with no log
        // open.
        LogClose();
        EXPECT_EQ(ReadFile(g_profile.logFileName), c.after);
        EXPECT_TRUE(client_.waitFor(UM_STATUS)) << "the title bar is told";
    }
}

TEST_F(LogDialog, TurningTheBoxOffClosesTheLog) {
    ASSERT_TRUE(LogOpen(g_profile.logFileName, false));
    const uint32_t result = Run([&](Window dlg) {
        PressItem(dlg, IDC_LOG_ENABLE);
        ExpectLabels(dlg, "OK", false);
        // Accepting with the box off while a log runs sends UM_CLOSELOG, and the dialog closes
        // only after the engine has answered.
        EXPECT_TRUE(PressAndWait(dlg, IDC_LOG_OVERWRITE, 0, desk_));
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(g_closes, 1);
    EXPECT_FALSE(LogIsOpen());
}

TEST_F(LogDialog, ANewNameWhileLoggingWaitsForTheNextOpening) {
    // The first name is copied into a string because the press below overwrites
    // g_profile.logFileName.
    const std::string first = g_profile.logFileName, second = dir_.file("second.log");
    ASSERT_TRUE(LogOpen(first.c_str(), false));
    Run([&](Window dlg) {
        SetItemText(dlg, IDC_LOG_FILENAME, second);
        // The box is still on and a log is running, so this press stores the name and requests
        // nothing. The open file keeps receiving text, and the second one is never created.
        PressItem(dlg, IDC_LOG_OVERWRITE);
    });
    EXPECT_EQ(std::string(g_profile.logFileName), second);
    LogWriteText("still the first\n");
    LogClose();
    EXPECT_EQ(ReadFile(first), "still the first\n");
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(LogDialog, AnOpenErrorKeepsTheDialogOpenForAnotherTry) {
    fs::create_directory(dir_.path() / "adir");
    struct Case {
        std::string bad;
        std::string reason; // the line below the alert's own text, naming the file
    };
    // The empty name has a message of its own; the others show the path and the system's error
    // text. Under /proc no file can be created even by root, so that case does not depend on the
    // user's rights.
    const Case cases[] = {
        {"", "No log file name is set"},
        {dir_.file("adir"), dir_.file("adir") + ": Is a directory"},
        {dir_.file("missing/x.log"), dir_.file("missing/x.log") + ": No such file or directory"},
        {"/proc/x", "/proc/x: No such file or directory"},
    };
    for (const auto &[bad, reason] : cases) {
        SCOPED_TRACE(bad);
        const std::string shown = "Log file open error.\n" + reason;
        // Starts the case with no boxes or events, as the 0 passed to PressAndWait and the
        // comparisons of whole lists require.
        desk_ = DesktopLog();
        const std::string good = dir_.file("good.log");
        const uint32_t result = Run([&](Window dlg) {
            SetItemText(dlg, IDC_LOG_FILENAME, bad);
            PressItem(dlg, IDC_LOG_ENABLE);
            EXPECT_FALSE(PressAndWait(dlg, IDC_LOG_OVERWRITE, 0, desk_));
            // Alarm first, then the box, over the dialog; the box still on, controls usable.
            EXPECT_EQ(desk_.events, (std::vector<std::string>{"alarm 0", "box " + shown}));
            EXPECT_EQ(desk_.boxes, std::vector<std::string>{"Zelvon|" + shown});
            EXPECT_EQ(desk_.activeAtBox, std::vector<Window>{dlg});
            EXPECT_EQ(ActiveDialog(), dlg);
            EXPECT_TRUE(ItemChecked(dlg, IDC_LOG_ENABLE));
            EXPECT_TRUE(IsWindowEnabled(dlg));
            ExpectLabels(dlg, "Overwrite", true);
            EXPECT_FALSE(LogIsOpen());
            // The user fixes the name and tries again.
            SetItemText(dlg, IDC_LOG_FILENAME, good);
            // One box is already recorded from the failed attempt, hence 1: with 0 the wait would
            // stop on that box and report the dialog as still open.
            EXPECT_TRUE(PressAndWait(dlg, IDC_LOG_APPEND, 1, desk_));
        });
        EXPECT_EQ(result, 1u);
        // Covers both attempts, so the successful one must not have sounded a second alarm.
        EXPECT_EQ(desk_.alarms, std::vector<Alarm>{Alarm::Note});
        EXPECT_TRUE(LogIsOpen());
        EXPECT_EQ(std::string(g_profile.logFileName), good);
        LogClose();
    }
}

TEST_F(LogDialog, CancelKeepsTheNameEvenAfterAnEdit) {
    const std::string before = g_profile.logFileName;
    const uint32_t result = Run([&](Window dlg) {
        SetItemText(dlg, IDC_LOG_FILENAME, dir_.file("edited.log"));
        PressItem(dlg, IDC_LOG_ENABLE);
        PressItem(dlg, IDC_LOG_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(std::string(g_profile.logFileName), before);
    EXPECT_EQ(g_opens + g_closes, 0);
    EXPECT_FALSE(LogIsOpen());
}

TEST_F(LogDialog, APressStoresTheNameBeforeAnythingElse) {
    // The name of a failed attempt stays, even when the dialog is then cancelled.
    const uint32_t result = Run([&](Window dlg) {
        SetItemText(dlg, IDC_LOG_FILENAME, "");
        PressItem(dlg, IDC_LOG_ENABLE);
        // The wait matters though its result is not used: Cancel is disabled until the engine has
        // answered.
        PressAndWait(dlg, IDC_LOG_OVERWRITE, 0, desk_);
        PressItem(dlg, IDC_LOG_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    EXPECT_STREQ(g_profile.logFileName, "");
}

TEST_F(LogDialog, TheNameIsLimitedToWhatTheRecordHolds) {
    const std::string typed(300, 'L');
    Run([&](Window dlg) {
        SetItemText(dlg, IDC_LOG_FILENAME, typed);
        EXPECT_EQ(ItemText(dlg, IDC_LOG_FILENAME).size(), 260u);
        PressItem(dlg, IDC_LOG_OVERWRITE);
    });
    // Of 300 typed characters the field takes 260 and the record keeps 259, one fewer than the
    // user sees.
    EXPECT_EQ(std::string(g_profile.logFileName), typed.substr(0, 259));
}

// A name typed in UTF-8 is stored as its UTF-8 bytes, and the log file gets that name; in
// Latin-1 the same characters are a byte each.
TEST_F(LogDialog, TheNameIsStoredInTheEncodingInForce) {
    testkit::UiFollowsPreferences ui;
    struct Case {
        uint32_t encoding;
        std::string file; // its name's bytes, as the file system keeps them
    };
    // The UTF-8 name has two bytes for each accented letter and three for the check mark, which
    // Latin-1 lacks. The Latin-1 literal is split after \xdf because a hex escape takes in every
    // hex digit that follows, and would swallow the "e".
    const Case cases[] = {{ENCODING_UTF8, "Gr\u00fc\u00dfe \u2713.log"},
                          {ENCODING_LATIN1, "Gr\xfc\xdf"
                                            "e.log"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        testkit::UseTextChoices text({c.encoding});
        const std::string path = dir_.file(c.file);
        Run([&](Window dlg) {
            SetItemText(dlg, IDC_LOG_FILENAME, path);
            EXPECT_EQ(ItemText(dlg, IDC_LOG_FILENAME), path);
            PressItem(dlg, IDC_LOG_ENABLE);
            PressItem(dlg, IDC_LOG_OVERWRITE);
            WaitFor([&] { return ActiveDialog() != dlg; });
        });
        EXPECT_EQ(std::string(g_profile.logFileName), path);
        ASSERT_TRUE(LogIsOpen());
        LogWriteText("logged\n");
        LogClose();
        EXPECT_EQ(ReadFile(path), "logged\n");
    }
}

// The name's limit counts bytes in UTF-8, and the record keeps whole characters.
TEST_F(LogDialog, ALongUtf8NameIsCutOnAWholeCharacter) {
    testkit::UiFollowsPreferences ui;
    testkit::UseTextChoices text({ENCODING_UTF8});
    std::string typed;
    for (int i = 0; i < 200; ++i)
        typed += "\u00fc";
    Run([&](Window dlg) {
        SetItemText(dlg, IDC_LOG_FILENAME, typed);
        // 200 characters of two bytes make 400 bytes; the field keeps 260 of them, which is 130
        // whole characters.
        EXPECT_EQ(ItemText(dlg, IDC_LOG_FILENAME), typed.substr(0, 260));
        PressItem(dlg, IDC_LOG_OVERWRITE);
    });
    // The record's 259 bytes would end in the middle of the 130th character, so it is dropped
    // whole: 129 characters, 258 bytes.
    EXPECT_EQ(std::string(g_profile.logFileName), typed.substr(0, 258));
}

TEST_F(LogDialog, WithoutAnEngineTheOpenFailsInsteadOfHanging) {
    // Replaces the handle set by SetUp. The engine thread still runs, but the dialog has no window
    // to send its request to.
    g_app.engine = 0;
    const uint32_t result = Run([&](Window dlg) {
        PressItem(dlg, IDC_LOG_ENABLE);
        PressItem(dlg, IDC_LOG_OVERWRITE);
        // Checked with no wait in between: the failure is reported during the press itself. The
        // text has no second line, since no engine supplied a reason.
        EXPECT_EQ(desk_.boxes, std::vector<std::string>{"Zelvon|Log file open error."});
        EXPECT_TRUE(IsWindowEnabled(dlg));
        PressItem(dlg, IDC_LOG_CANCEL);
    });
    EXPECT_EQ(result, 2u);
}

} // namespace
