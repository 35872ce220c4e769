// The whole program in this process on the offscreen platform, as a user meets its client
// window: the alerts as they are shown, the keyboard focus after dialogs and requests, the
// check marks of the menu and the reserved F10 key.
#include "app/client_window.h"
#include "app/zelvon_main.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "display/display_data.h"
#include "platform/os/link_device.h"
#include "platform/testing/test_devices.h"
#include "platform/testing/test_input.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll_bar.h"
#include "resources/dialog_ids.h"
#include "resources/menu_ids.h"
#include "settings/terminal_dialog.h"
#include "settings/user_profile.h"
#include "structs/layout_loading.h"
#include "tests/support/program_run.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Looks at the modal loops from inside them: every 20 ms a message box that is up is recorded
// and closed as its Cancel button would, and a dialog is handed to the test's script (or
// cancelled when there is none).
struct ModalWatch {
    std::vector<MessageBoxView> boxes;
    std::function<void(Window)> dialogScript;
    std::vector<Window> dialogsSeen;
    bool acceptBoxes = false; // OK instead of Cancel, where the box has it
};
ModalWatch g_watch;
constexpr uint32_t kWatchTimer = 1;

MsgResult WATCHPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg != MSG_TIMER)
        return DefaultProc(w, msg, mp1, mp2);
    MessageBoxView box;
    if (ActiveMessageBox(&box)) {
        g_watch.boxes.push_back(box);
        if (g_watch.acceptBoxes)
            AcceptActiveMessageBox();
        else
            CloseActiveMessageBox();
        return 0;
    }
    if (Window dlg = ActiveDialog()) {
        g_watch.dialogsSeen.push_back(dlg);
        auto script = std::move(g_watch.dialogScript);
        g_watch.dialogScript = nullptr;
        if (script)
            script(dlg);
        else
            DismissDialog(dlg, 2);
    }
    return 0;
}

bool WaitFor(const std::function<bool()> &done, int limitMs = 10000) {
    return ProcessEventsUntil(done, limitMs);
}

bool IsTerminalSettings(Window dlg) {
    return DialogItem(dlg, IDC_TERM_BITRATE) != 0;
}

// Runs the program's frame, client and engine in a scratch directory whose profile names
// `port`, with the modal loops watched; closes it again at the end as the user would.
class ClientWindow : public testkit::ProgramRun {
  protected:
    void SetUp() override {
        static bool registered = RegisterWindowClass("ZelvonTestModalWatch", WATCHPROC);
        (void)registered;
        ASSERT_NO_FATAL_FAILURE(ProgramRun::SetUp());
        g_watch = ModalWatch();
        watch_ = CreateWindow("ZelvonTestModalWatch", 0, 0, 0, 0);
        ASSERT_TRUE(StartTimer(watch_, kWatchTimer, 20));
    }

    // `preferences`: stored lines beside the record, as the Preferences dialog saves them.
    void Start(const std::string &port, const std::string &preferences = "") {
        StartFrom(testkit::StartProfile(port), preferences);
    }

    // The watch stays until the program is closed: a box that comes up meanwhile is closed.
    void TearDown() override {
        ProgramRun::TearDown();
        DestroyWindow(watch_);
    }

    // Serves the loop until the client is enabled again after what was just asked of it.
    bool Settle() {
        ProcessEvents(100);
        return WaitFor([] { return !g_app.busy && !ActiveDialog(); });
    }

    // The frame's own focus: the offscreen platform does not activate it again after a
    // dialog, a window manager does.
    bool FocusInEntry() {
        return WaitFor([this] { return FocusWindowOf(frame_) == g_app.entry; }, 3000);
    }

    Window watch_ = 0;
};

} // namespace

TEST_F(ClientWindow, AlertsAreShownAsTheyAreSpecified) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    int line = 0;
    char file[260] = {};
    LastParseError(&line, file, sizeof file);
    const std::string parse = "Near line " + std::to_string(line) + " in file " + file +
                              "\n\nStructure formatting is disabled.";
    const std::string unable = "Unable to open terminal file " + pty.slavePath();
    struct Case {
        Msg msg;
        const char *caption;
        std::string text;
        BoxIcon icon;
        bool parameters; // the Parameters dialog follows
    };
    const Case cases[] = {
        {UM_FILENOTFOUND, "Zelvon", "File not found.", BoxIcon::None, false},
        {UM_OPENFAILED, "Zelvon", unable, BoxIcon::None, true},
        {UM_LINKBROKEN, "Zelvon", "Terminal connection broken.", BoxIcon::None, true},
        {UM_PARSEERROR, "Parsing Error", parse, BoxIcon::Warning, false},
        {UM_SAVEFAILED, "Zelvon",
         "The settings were not saved: ZELVON.INI is locked by another program.", BoxIcon::None,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        g_watch.boxes.clear();
        g_watch.dialogsSeen.clear();
        PostMsg(g_app.client, c.msg, c.msg == UM_OPENFAILED ? 4104 : 0, 0);
        ASSERT_TRUE(WaitFor([] { return !g_watch.boxes.empty(); }));
        ASSERT_TRUE(Settle());
        ASSERT_EQ(g_watch.boxes.size(), 1u);
        const MessageBoxView &box = g_watch.boxes[0];
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, std::vector<std::string>{"Cancel"});
        EXPECT_EQ(box.owner, frame_);
        ASSERT_EQ(g_watch.dialogsSeen.size(), c.parameters ? 1u : 0u);
        if (c.parameters) {
            EXPECT_EQ(DialogItem(g_watch.dialogsSeen[0], IDC_TERM_BITRATE), 0u)
                << "the dialog was cancelled, so its controls are gone";
        }
    }
}

TEST_F(ClientWindow, TheHelpFileAlertNamesTheFileAndBelongsToTheDesktop) {
    EXPECT_FALSE(StartHelp(dir_ + "/nowhere/ZELVON.HLP"));
    ASSERT_EQ(g_watch.boxes.size(), 1u);
    const MessageBoxView &box = g_watch.boxes[0];
    EXPECT_EQ(box.caption, "Zelvon");
    // Where it was looked for follows on the next line.
    const std::string dpath = EnvironmentValue("DPATH");
    EXPECT_EQ(box.text, "Can't find ZELVON.HLP.\nLooked in the current directory" +
                            (dpath.empty() ? "" : ", in DPATH (" + dpath + ")") + " and in " +
                            InstalledDataDir());
    EXPECT_EQ(box.icon, BoxIcon::None);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"Cancel"});
    EXPECT_EQ(box.owner, 0u);
}

// After OK in the Parameters dialog that follows "Unable to open terminal file", the link is
// open and the command line has the keyboard focus again, so the first keys typed count. A
// link that is not reopened by itself meets "Terminal connection broken." at the next line.
TEST_F(ClientWindow, FocusReturnsToTheCommandLineAfterTheParametersDialogThatFollowsAnAlert) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    const std::string port = pty.slavePath();
    g_watch.dialogScript = [port](Window dlg) {
        ASSERT_TRUE(IsTerminalSettings(dlg));
        SetItemText(dlg, IDC_TERM_PORT, port);
        PressItem(dlg, 1);
    };
    Start(dir_ + "/no-such-port", "reopenLink=off\n");
    ASSERT_TRUE(WaitFor([] { return !g_watch.dialogsSeen.empty(); }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(WaitFor([] { return g_link.port.handle() != 0; })) << "OK reopened the link";
    EXPECT_TRUE(FocusInEntry());

    // A link fault: the same again after "Terminal connection broken.".
    TestPty second;
    ASSERT_TRUE(second.open());
    const std::string next = second.slavePath();
    g_watch.dialogScript = [next](Window dlg) {
        ASSERT_TRUE(IsTerminalSettings(dlg));
        SetItemText(dlg, IDC_TERM_PORT, next);
        PressItem(dlg, 1);
    };
    pty.hangUp();
    SetWindowText(g_app.entry, "r");
    PostMsg(g_app.client, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_ENTER, 0));
    ASSERT_TRUE(WaitFor([] { return g_watch.dialogsSeen.size() == 2; }));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(g_watch.boxes.size(), 2u);
    // The alert's own line, and why the write failed below it (the write or the receive
    // thread may see the hang-up first).
    const std::string &broken = g_watch.boxes[1].text;
    EXPECT_EQ(broken.substr(0, broken.find('\n')), "Terminal connection broken.");
    EXPECT_NE(broken.find("hung up, or the device was removed"), broken.npos) << broken;
    EXPECT_NE(broken.find('\n'), broken.npos) << broken;
    EXPECT_TRUE(FocusInEntry());
    // The first line after the reconnect reaches the debugger.
    SetWindowText(g_app.entry, "r");
    PostMsg(g_app.client, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_ENTER, 0));
    std::string got;
    WaitFor([&] {
        got += second.readSome(2 - got.size(), 10);
        return got.size() >= 2;
    });
    EXPECT_EQ(got, "r\r");
}

// Every dialog of the menu, whether it ends with OK or Cancel, and every request that
// disabled the client give the focus back to the command line.
TEST_F(ClientWindow, FocusReturnsToTheCommandLineAfterEveryDialogAndRequest) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    struct Case {
        const char *what;
        uint32_t command;
        bool dialog;
        bool ok;
    };
    const Case cases[] = {
        {"Parameters, OK", 325, true, true},
        {"Parameters, Cancel", 325, true, false},
        {"Logging, Cancel", 326, true, false},
        {"F keys, Cancel", 400, true, false},
        {"Display/Print params, Cancel", 105, true, false},
        {"Heuristics, Cancel", 466, true, false},
        {"Save settings", 402, false, false},
        {"Modem command mode", 380, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_watch.dialogsSeen.clear();
        if (c.ok)
            g_watch.dialogScript = [](Window dlg) { PressItem(dlg, 1); };
        PostMsg(g_app.client, MSG_COMMAND, c.command, CMDSRC_MENU);
        if (c.dialog) {
            ASSERT_TRUE(WaitFor([] { return !g_watch.dialogsSeen.empty(); }));
        }
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(FocusInEntry());
    }
}

TEST_F(ClientWindow, DirectModeAndReviewModeAreCheckedInTheMenu) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    EXPECT_FALSE(IsMenuItemChecked(frame_, 114));
    EXPECT_FALSE(IsMenuItemChecked(frame_, 470));
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        PostMsg(g_app.client, MSG_COMMAND, 114, CMDSRC_MENU);
        ASSERT_TRUE(WaitFor([&] { return (g_app.directMode != 0) == on; }));
        EXPECT_EQ(IsMenuItemChecked(frame_, 114), on);
        PostMsg(g_app.client, MSG_COMMAND, 470, CMDSRC_MENU);
        ASSERT_TRUE(WaitFor([&] { return (g_app.reviewMode != 0) == on; }));
        EXPECT_EQ(IsMenuItemChecked(frame_, 470), on);
    }
    // Review mode left by the display itself (Esc) clears the mark too.
    PostMsg(g_app.client, MSG_COMMAND, 470, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([] { return g_app.reviewMode != 0; }));
    SendMsg(g_app.display, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_ESC, 0));
    ASSERT_TRUE(WaitFor([] { return g_app.reviewMode == 0; }));
    EXPECT_FALSE(IsMenuItemChecked(frame_, 470));
}

// The alert keeps its own first line; why the port did not open follows on the next.
TEST_F(ClientWindow, TheOpenAlertSaysWhyOnItsNextLine) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    LinkKind kind;
    LinkHandle holder = LinkOpen(pty.slavePath().c_str(), &kind); // another program has it
    ASSERT_NE(holder, 0u);
    Start(pty.slavePath());
    ASSERT_TRUE(WaitFor([] { return !g_watch.boxes.empty() && !g_watch.dialogsSeen.empty(); }));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(g_watch.boxes.size(), 1u);
    EXPECT_EQ(g_watch.boxes[0].text, "Unable to open terminal file " + pty.slavePath() +
                                         "\nDevice or resource busy (another program has it "
                                         "open)");
    EXPECT_EQ(g_watch.boxes[0].caption, "Zelvon");
    LinkClose(holder);

    // The Parameters dialog that follows names a port that is missing: the next alert says so.
    const std::string missing = dir_ + "/ttyGONE";
    g_watch.dialogScript = [missing](Window dlg) {
        SetItemText(dlg, IDC_TERM_PORT, missing);
        PressItem(dlg, 1);
    };
    PostMsg(g_app.client, MSG_COMMAND, 325, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([] { return g_watch.boxes.size() == 2; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(g_watch.boxes[1].text,
              "Unable to open terminal file " + missing + "\nNo such file or directory");
}

// A macro that is not found: the names tried follow "File not found." on the next line.
TEST_F(ClientWindow, TheMacroAlertNamesWhatWasTried) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    SetWindowText(g_app.entry, "*nothere now");
    PostMsg(g_app.client, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_ENTER, 0));
    ASSERT_TRUE(WaitFor([] { return !g_watch.boxes.empty(); }));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(g_watch.boxes.size(), 1u);
    EXPECT_EQ(g_watch.boxes[0].text, "File not found.\nNo readable macro file nothere, "
                                     "nothere.CMD, nothere.cmd or nothere.rexx in the current "
                                     "directory, on PATH or in " +
                                         InstalledDataDir() + "/macros");
    EXPECT_EQ(g_watch.boxes[0].caption, "Zelvon");
}

// A log on a full disk: one alert naming the file and the reason, however many lines fail.
TEST_F(ClientWindow, AFailedLogWriteIsToldOnce) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    ASSERT_TRUE(LogOpen("/dev/full", false));
    for (int i = 0; i < 20; ++i) {
        LogWriteText("a line the disk has no room for\n");
        LogFlush();
    }
    ASSERT_TRUE(WaitFor([] { return !g_watch.boxes.empty(); }));
    ProcessEvents(300);
    ASSERT_EQ(g_watch.boxes.size(), 1u);
    EXPECT_EQ(g_watch.boxes[0].text, "Log file write error.\n/dev/full: No space left on "
                                     "device\nLogging goes on; what could not be written is "
                                     "missing from the file.");
    EXPECT_EQ(g_watch.boxes[0].owner, frame_);
    EXPECT_TRUE(LogIsOpen());
    LogClose();
}

// Direct mode shows in the title after the review and logging fields, which keep their
// places; the title is as before once it is left.
TEST_F(ClientWindow, DirectModeShowsInTheTitle) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    auto title = [this] {
        char text[128] = {};
        GetWindowText(frame_, text, sizeof text);
        return std::string(text);
    };
    char plain[96], direct[96], reviewDirect[96];
    FormatTitleStatus(plain, sizeof plain, false, false);
    FormatTitleStatus(direct, sizeof direct, false, false, true);
    FormatTitleStatus(reviewDirect, sizeof reviewDirect, true, false, true);
    EXPECT_EQ(std::string(direct), std::string(plain) + "  Direct Mode");
    EXPECT_EQ(std::string(reviewDirect),
              "Zelvon  Review Mode" + std::string(9, ' ') + std::string(22, ' ') + "  Direct Mode");
    PostMsg(g_app.client, UM_STATUS);
    ASSERT_TRUE(WaitFor([&] { return title() == plain; }));
    PostMsg(g_app.client, MSG_COMMAND, 114, CMDSRC_MENU);
    EXPECT_TRUE(WaitFor([&] { return title() == direct; })) << title();
    PostMsg(g_app.client, MSG_COMMAND, 470, CMDSRC_MENU); // review mode beside it
    EXPECT_TRUE(WaitFor([&] { return title() == reviewDirect; })) << title();
    PostMsg(g_app.client, MSG_COMMAND, 470, CMDSRC_MENU);
    PostMsg(g_app.client, MSG_COMMAND, 114, CMDSRC_MENU);
    EXPECT_TRUE(WaitFor([&] { return title() == plain; })) << title();
}

// The command line shows its text in the display's fixed-pitch font, also after the
// Presentation dialog gave the display another size; the layout follows its height.
TEST_F(ClientWindow, TheCommandLineUsesTheDisplaysFont) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    const DisplayData *d = DisplayDataOf(g_app.display);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->fonts.request.match, 0u);
    EXPECT_EQ(EntryFieldFont(g_app.entry), d->fonts.request.match);
    const uint32_t before = d->fonts.request.match;
    const int32_t heightBefore = EntryFieldTextHeight(g_app.entry);

    g_watch.dialogScript = [](Window dlg) {
        // The sizes run from 2; the largest one is surely another font than the default.
        ListSelect(dlg, IDC_PRES_DISPLAY_SIZE, ListCount(dlg, IDC_PRES_DISPLAY_SIZE) - 1);
        PressItem(dlg, 1);
    };
    PostMsg(g_app.client, MSG_COMMAND, CMD_PRESENTATION, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([] { return !g_watch.dialogsSeen.empty(); }));
    ASSERT_TRUE(Settle());
    ASSERT_NE(d->fonts.request.match, before) << "the display took another font";
    EXPECT_EQ(EntryFieldFont(g_app.entry), d->fonts.request.match);
    EXPECT_GT(EntryFieldTextHeight(g_app.entry), heightBefore);
    EXPECT_EQ(g_app.entryTextHeight, EntryFieldTextHeight(g_app.entry));
    ASSERT_TRUE(WaitFor([] {
        Rect r = WindowRect(g_app.entry);
        return r.top - r.bottom == g_app.entryTextHeight + 4;
    })) << "the entry field is one line of the new font high";
}

// F10 is reserved: it opens the menu bar and leaves the command line as it was.
TEST_F(ClientWindow, F10OpensTheMenuBarAndTypesNothing) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    SetWindowText(g_app.entry, "db 0");
    SendMsg(g_app.entry, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_F10, 0));
    EXPECT_TRUE(WaitFor([&] { return MenuBarActive(frame_); }, 3000));
    ActivateMenuBar(frame_, false);
    char text[64] = {};
    GetWindowText(g_app.entry, text, sizeof text);
    EXPECT_STREQ(text, "db 0");
}

// A search that found nothing shows "Not found" after the status for a few seconds, then the
// status alone again; review mode coming and going meanwhile keeps it.
TEST_F(ClientWindow, NotFoundShowsInTheTitleStatusForAFewSeconds) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    auto title = [this] {
        char text[128] = {};
        GetWindowText(frame_, text, sizeof text);
        return std::string(text);
    };
    auto status = [](bool review) {
        char text[96];
        FormatTitleStatus(text, sizeof text, review, false);
        return std::string(text);
    };
    PostMsg(g_app.client, UM_NOTFOUND);
    ASSERT_TRUE(WaitFor([&] { return title() == status(false) + "  Not found"; }, 2000)) << title();
    SendSetReview(g_app.display, true);
    EXPECT_TRUE(WaitFor([&] { return title() == status(true) + "  Not found"; }, 2000)) << title();
    SendSetReview(g_app.display, false);
    EXPECT_TRUE(WaitFor([&] { return title() == status(false) + "  Not found"; }, 2000)) << title();
    EXPECT_TRUE(WaitFor([&] { return title() == status(false); }, 6000))
        << "the note goes by itself; still " << title();
}

// The display's scroll bar stands beside it, as high as it, and the text keeps the rest.
TEST_F(ClientWindow, TheScrollBarStandsBesideTheDisplay) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    const Rect client = WindowRect(g_app.client);
    const Rect display = WindowRect(g_app.display);
    const Window bar = DisplayDataOf(g_app.display)->bar.window;
    ASSERT_NE(bar, 0u);
    const Rect barRect = WindowRect(bar);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(display.right + barRect.right, client.right);
    EXPECT_EQ(barRect.right, ScrollBarWidth());
    EXPECT_EQ(barRect.top, display.top);
}

// Send break and SysRq... on a link that cannot carry a break: the alert says why, with the
// caption and the one button of every alert, and the far end receives nothing. SysRq's dialog
// takes the first key typed that is one of SysRq's; Esc cancels it.
TEST_F(ClientWindow, ABreakOnAUnixSocketIsRefusedWithTheReason) {
    TestServer server;
    const std::string path = dir_ + "/console.sock";
    ASSERT_TRUE(server.listenUnix(path));
    Start(path);
    TestStream peer = server.accept(10000);
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(Settle());
    const std::string why =
        "A break cannot be sent on this link: it is a Unix socket, not a serial line.";
    PostMsg(g_app.client, MSG_COMMAND, CMD_SEND_BREAK, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([] { return g_watch.boxes.size() == 1; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(g_watch.boxes[0].text, why);
    EXPECT_EQ(g_watch.boxes[0].caption, "Zelvon");
    EXPECT_EQ(g_watch.boxes[0].buttons, std::vector<std::string>{"Cancel"});
    EXPECT_TRUE(g_watch.dialogsSeen.empty()) << "no Parameters dialog follows";

    // A blank is no key of SysRq's: the dialog waits for the next, and sends the break.
    g_watch.dialogScript = [](Window dlg) {
        const Window field = DialogItem(dlg, IDC_SYSRQ_KEY);
        SimulateKey(field, VK_NONE, ' ');
        SimulateKey(field, VK_NONE, 'h');
    };
    PostMsg(g_app.client, MSG_COMMAND, CMD_SYSRQ, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([] { return g_watch.boxes.size() == 2; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(g_watch.dialogsSeen.size(), 1u);
    EXPECT_EQ(g_watch.boxes[1].text, why);

    // Esc: no break asked for, no alert.
    g_watch.dialogScript = [](Window dlg) {
        SimulateKey(DialogItem(dlg, IDC_SYSRQ_KEY), VK_ESC, 0);
    };
    PostMsg(g_app.client, MSG_COMMAND, CMD_SYSRQ, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([] { return g_watch.dialogsSeen.size() == 2; }));
    ASSERT_TRUE(Settle());
    ProcessEvents(300);
    EXPECT_EQ(g_watch.boxes.size(), 2u);
    EXPECT_EQ(peer.readSome(1, 300), "") << "nothing reached the far end";
}

// On a telnet link the same commands send the telnet break, and SysRq's key right after it.
TEST_F(ClientWindow, SysRqOnATelnetLinkSendsTheBreakAndTheKey) {
    TestServer server;
    ASSERT_TRUE(server.listenTcp(0));
    Start("telnet:127.0.0.1:" + std::to_string(server.port()));
    TestStream peer = server.accept(10000);
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(Settle());
    std::string seen;
    ASSERT_TRUE(peer.readUntil(&seen, "\xff\xfd\x03", 10000)) << "the options offered";
    g_watch.dialogScript = [](Window dlg) {
        SimulateKey(DialogItem(dlg, IDC_SYSRQ_KEY), VK_NONE, 'g');
    };
    PostMsg(g_app.client, MSG_COMMAND, CMD_SYSRQ, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([] { return !g_watch.dialogsSeen.empty(); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(peer.readSome(3, 10000), "\xff\xf3g");
    PostMsg(g_app.client, MSG_COMMAND, CMD_SEND_BREAK, CMDSRC_MENU);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(peer.readSome(2, 10000), "\xff\xf3");
    EXPECT_TRUE(g_watch.boxes.empty());
}

// Paste into the command line: one line goes in at the cursor and is not sent; several lines
// are shown in a question, and OK sends each as a command, one after the other, as if typed
// and entered, while Cancel sends nothing.
TEST_F(ClientWindow, PastingSeveralLinesAsksThenSendsEachAsACommand) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    Start(pty.slavePath());
    ASSERT_TRUE(Settle());
    const auto entry_text = [] {
        char buf[400] = {};
        GetWindowText(g_app.entry, buf, sizeof buf);
        return std::string(buf);
    };

    SetWindowText(g_app.entry, "db %");
    ASSERT_TRUE(SetClipboardText("1000", UiEncoding::Latin1));
    PostMsg(g_app.client, MSG_COMMAND, CMD_PASTE, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([&] { return entry_text() == "db %1000"; })) << entry_text();
    EXPECT_TRUE(g_watch.boxes.empty()) << "one line is not asked about";
    EXPECT_EQ(pty.readSome(16, 200), "") << "nor sent";
    SetWindowText(g_app.entry, "");

    ASSERT_TRUE(SetClipboardText("r\r\ndb %1000\r\nhelp\r\n", UiEncoding::Latin1));
    PostMsg(g_app.client, MSG_COMMAND, CMD_PASTE, CMDSRC_MENU);
    ASSERT_TRUE(WaitFor([] { return !g_watch.boxes.empty(); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(g_watch.boxes[0].text, "Send these 3 lines as 3 commands?\n\nr\ndb %1000\nhelp");
    EXPECT_EQ(g_watch.boxes[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(pty.readSome(16, 300), "") << "Cancel sends nothing";
    EXPECT_EQ(entry_text(), "");

    g_watch.boxes.clear();
    g_watch.acceptBoxes = true;
    PostMsg(g_app.client, MSG_COMMAND, CMD_PASTE, CMDSRC_MENU);
    const std::string want = "r\rdb %1000\rhelp\r";
    std::string got;
    WaitFor([&] {
        got += pty.readSome(want.size() - got.size(), 10);
        return got.size() >= want.size();
    });
    EXPECT_EQ(got, want);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(g_watch.boxes.size(), 1u);
    EXPECT_EQ(entry_text(), "");
    // Each went through the command history as a typed line does.
    ASSERT_NE(g_app.history.tail, nullptr);
    EXPECT_STREQ(g_app.history.tail->text, "help");
    g_watch.acceptBoxes = false;
}
