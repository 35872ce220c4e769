// The client's keyboard algorithm, history recall and the entry field's procedure, on real
// windows: a frame with a recording client, a real entry field, and recording stand-ins for
// the display window and the engine's object window.
#include "app/client_keys.h"
#include "app/entry_field.h"
#include "app/entry_line.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "platform/os/link_device.h"
#include "platform/testing/test_devices.h"
#include "platform/testing/test_input.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "resources/dialog_ids.h"
#include "settings/user_profile.h"
#include "tests/support/app_windows.h"
#include "tests/support/recording_window.h"
#include "tests/support/served_link.h"
#include "tests/support/text_preferences.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace testkit;

// Presses keys and compares what follows with a list of expected events or bytes. In line mode a
// key goes to ClientOnKey or to the entry field's procedure; the client, the display and the
// engine window write what they receive into g_events, and drain delivers the posts before the
// list is compared. In direct mode the keys go to the entry field, and the bytes are read at the
// far end of a served link. The windows and the program's state are global, so each test starts by
// resetting that state.
constexpr uint32_t CH = KF_CHAR, VK = KF_VIRTUALKEY, UP = KF_KEYUP, CTRL = KF_CTRL,
                   SHIFT = KF_SHIFT, ALT = KF_ALT;
// Marks a place in the message queue. It goes to the engine's window and is told apart there from
// real requests.
constexpr Msg kSentinel = MSG_USER + 999;

// Shared by the whole suite. The display and engine handles are taken from the two recording
// objects, so they are good only as long as those objects live.
struct Windows {
    Window frame = 0, client = 0, entry = 0, display = 0, engine = 0;
    Window other = 0; // a second field that can hold the focus
    std::unique_ptr<RecordingWindow> displayWindow, engineWindow;
};
Windows g_w;
std::vector<std::string> g_events;
// Cleared before each sentinel is posted; a value left from the round before would end the wait at
// once.
bool g_sentinelSeen = false;
// Messages to the client that the test delivers itself are not part of what it observes.
bool g_quiet = false;

// Keys without a name here appear by number. A pure character key has no virtual key and so reads
// "vk0".
std::string vk_name(uint32_t vk) {
    switch (vk) {
    case VK_BREAK: return "BREAK";
    case VK_ENTER: return "ENTER";
    case VK_NEWLINE: return "NEWLINE";
    case VK_ESC: return "ESC";
    case VK_UP: return "UP";
    case VK_DOWN: return "DOWN";
    case VK_PAGEUP: return "PAGEUP";
    case VK_PAGEDOWN: return "PAGEDOWN";
    default: return "vk" + std::to_string(vk);
    }
}

std::string hex_of(const char *text) {
    std::string out;
    for (const char *p = text; *p; ++p) {
        char b[4];
        // The cast to uint8_t stops sign extension: byte 0xFF prints as FF and not as FFFFFFFF.
        // Four bytes are just enough for a blank, two digits and the zero.
        std::snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", unsigned(uint8_t(*p)));
        out += b;
    }
    return out;
}

// The character code is left out, so Ctrl+A and Ctrl+C would both read "KEY vk0 flags=9". The
// flags are a decimal sum: 18 is the virtual-key flag 2 plus Shift 16.
std::string key_text(MsgParam mp1, MsgParam mp2) {
    std::string s = "KEY " + vk_name(KeyVk(mp2));
    // Keys the client makes up itself carry the virtual-key flag only.
    if (mp1 != KF_VIRTUALKEY)
        s += " flags=" + std::to_string(mp1);
    return s;
}

// The key is recorded before ClientOnKey runs, so a key that the client gives itself stands ahead
// of its consequences: "client KEY BREAK" comes before "client DISABLE".
MsgResult client_proc(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_KEY:
        if (!g_quiet)
            g_events.push_back("client " + key_text(mp1, mp2));
        return ClientOnKey(w, mp1, mp2);
    // These two are recorded and answered here without being passed on, so nothing is disabled by
    // them.
    case UM_DISABLE: g_events.push_back("client DISABLE"); return 0;
    case UM_ENABLE: g_events.push_back("client ENABLE"); return 0;
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

// The display and the engine are recording windows; what they are given goes into the one
// ordered list of events, as the test's client puts its own there.
void record_display(const Posted &p) {
    if (p.msg == UM_SETREVIEW) {
        g_events.push_back("display SETREVIEW " + std::to_string(p.mp1));
        g_app.reviewMode = uint32_t(p.mp1); // the display's notification would do this
    } else if (p.msg == MSG_KEY) {
        g_events.push_back("display " + key_text(p.mp1, p.mp2));
    } else {
        g_events.push_back("display msg " + std::to_string(p.msg));
    }
}

MsgResult display_answer(const Posted &p) {
    return p.msg == UM_SETREVIEW || p.msg == MSG_KEY ? 1 : 0;
}

// The sender in mp1 is named only when it is not the client. A request from another window
// therefore gets a "from" suffix and fails the comparison.
void record_engine(const Posted &p) {
    std::string from = p.mp1 == g_w.client ? "" : " from " + std::to_string(p.mp1);
    switch (p.msg) {
    // The sentinel must not become an event: drain stops only after a round that added none, so
    // recording it would keep drain going for ever.
    case kSentinel: g_sentinelSeen = true; return;
    case UM_SENDLINE:
        // A non-zero mp2 is read as a zero-terminated text at this moment, so the text must still
        // be valid on delivery. Zero stands for the line taken from the entry field, shown as
        // "line".
        g_events.push_back("engine SENDLINE " +
                           (p.mp2 ? hex_of(reinterpret_cast<const char *>(p.mp2)) : "line") + from);
        return;
    case UM_SEARCHAGAIN: g_events.push_back("engine SEARCHAGAIN" + from); return;
    default: g_events.push_back("engine msg " + std::to_string(p.msg)); return;
    }
}

std::string entry_text() {
    char buf[512] = {};
    GetWindowText(g_w.entry, buf, sizeof buf);
    return buf;
}

// Serves the user-interface queue until every post made so far, and every post that their
// handling made in turn, has been delivered.
void drain() {
    // A post made while a round is being served lands behind that round's sentinel, so one round
    // is not enough. The loop runs again as long as the last round recorded something.
    for (;;) {
        size_t before = g_events.size();
        g_sentinelSeen = false;
        // A failed assertion returns from drain only; the caller goes on with the events gathered
        // so far.
        ASSERT_TRUE(PostMsg(g_w.engine, kSentinel));
        ASSERT_TRUE(ProcessEventsUntil([] { return g_sentinelSeen; }, 30000));
        if (g_events.size() == before)
            return;
    }
}

// What the windows received, in delivery order: a send is recorded at once, a post when the
// drain delivers it, so posts follow the sends of the same key.
using Events = std::vector<std::string>;

// ClientOnKey is called directly, so the pressed key itself is not in the result. A "client KEY"
// entry there is a key that the client gave itself.
Events press(uint32_t flags, uint32_t vk, uint32_t ch) {
    g_events.clear();
    ClientOnKey(g_w.client, flags, MakeKeyCode(vk, ch));
    drain();
    return g_events;
}

// Takes the focus off the entry field first, so that a later check for the focus there passes only
// if the key moved it.
void focus_elsewhere() {
    SetFocus(g_w.other);
    ASSERT_TRUE(ProcessEventsUntil([] { return FocusWindow() == g_w.other; }, 30000));
}

// The cursor belongs to the list and must go with it. A null cursor also means that recall starts
// afresh, Up at the newest line and Down at the oldest.
void reset_history() {
    StringQueueClear(&g_app.history);
    g_app.historyCursor = nullptr;
}

// Lines are appended in the order given, so the first is the oldest and the last the newest.
void add_history(std::initializer_list<const char *> lines) {
    for (const char *l : lines)
        StringQueueAppend(&g_app.history, StringQueueNewNode(l));
}

// The windows are made once for the suite, while SetUp and TearDown handle what one test may
// change.
class ClientKeys : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RegisterWindowClass("TestKeysClient", client_proc);
        g_w.frame = CreateStdFrame("TestKeysClient", 0, "keys", &g_w.client);
        ASSERT_NE(g_w.client, 0u);
        g_w.displayWindow = std::make_unique<RecordingWindow>(ID_DISPLAY);
        g_w.displayWindow->hook = record_display;
        g_w.displayWindow->answer = display_answer;
        g_w.display = *g_w.displayWindow;
        g_w.entry = CreateEntryField(g_w.client, ID_ENTRY, 260);
        g_w.engineWindow = std::make_unique<RecordingWindow>();
        g_w.engineWindow->hook = record_engine;
        g_w.engine = *g_w.engineWindow;
        g_w.other = CreateEntryField(g_w.client, ID_ENTRY + 1, 10);
        ShowFrameAt(g_w.frame, 0, 0, 400, 300);
        ASSERT_NE(g_w.display, 0u);
        ASSERT_NE(g_w.entry, 0u);
        ASSERT_NE(g_w.engine, 0u);
        ASSERT_NE(g_w.other, 0u);
        // Puts the program's procedure over the field's own and keeps the replaced one, which line
        // mode needs for ordinary editing. The second field is left as it was made.
        g_entryBaseProc = SubclassWindow(g_w.entry, ENTRYWINPROC);
        ASSERT_NE(g_entryBaseProc, nullptr);
    }
    static void TearDownTestSuite() {
        g_w.engineWindow.reset();
        g_w.displayWindow.reset();
        DestroyWindow(g_w.frame);
        // The history hangs on the global g_app and would otherwise outlast the suite.
        reset_history();
    }
    void SetUp() override {
        // Made anew for each test from the windows of the suite, before anything below touches the
        // program's state.
        wire_.emplace(AppWindows{.frame = g_w.frame,
                                 .client = g_w.client,
                                 .display = g_w.display,
                                 .entry = g_w.entry,
                                 .engine = g_w.engine});
        g_app.reviewMode = 0;
        g_app.directMode = 0;
        g_app.pausePresses = 0;
        reset_history();
        SetWindowText(g_w.entry, "");
        // Zeroes leave each key with an empty text and no Enter. Tests that set one entry, or
        // none, count on this for the others.
        std::memset(g_profile.functionKeys, 0, sizeof g_profile.functionKeys);
        // Posts caused by the preparation itself are delivered here and then thrown away, so they
        // cannot show up as the result of a first key.
        drain();
        g_events.clear();
    }
    void TearDown() override {
        g_link.port.detach();
        wire_.reset();
    }

    // An optional, because it can only begin in SetUp, once the windows exist, and must be able to
    // end before the fixture does.
    std::optional<WireAppWindows> wire_;
};

// Keys with one outcome each, in and out of review mode.
struct KeyCase {
    const char *name;
    uint32_t review;
    uint32_t flags, vk, ch;
    Events expected;
};

// Letters give their control code in hex, whatever their case: S is the 19th letter, so 13, and Q
// the 17th, so 11. A key handed to the display with Shift keeps its flags, hence "flags=18"; one
// with the virtual-key flag alone shows none.
const KeyCase kKeyCases[] = {
    {"Ctrl+A", 0, CH | CTRL, 0, 'a', {"client DISABLE", "engine SENDLINE 01"}},
    {"Ctrl+Shift+A", 0, CH | CTRL | SHIFT, 0, 'A', {"client DISABLE", "engine SENDLINE 01"}},
    {"a plain letter a reaching the client",
     0,
     CH,
     0,
     'a',
     {"client DISABLE", "engine SENDLINE 01"}},
    {"Ctrl+S is XOFF", 0, CH | CTRL, 0, 's', {"client DISABLE", "engine SENDLINE 13"}},
    {"Ctrl+Q is XON", 0, CH | CTRL, 0, 'q', {"client DISABLE", "engine SENDLINE 11"}},
    {"plain Q", 0, CH | SHIFT, 0, 'Q', {"client DISABLE", "engine SENDLINE 11"}},
    {"Ctrl+F searches again", 0, CH | CTRL, 0, 'f', {"client DISABLE", "engine SEARCHAGAIN"}},
    {"Ctrl+C is the Break key",
     0,
     CH | CTRL,
     0,
     'c',
     {"client KEY BREAK", "client DISABLE", "engine SENDLINE 03"}},
    {"Ctrl+C in review leaves review first",
     1,
     CH | CTRL,
     0,
     'c',
     {"client KEY BREAK", "display SETREVIEW 0", "client DISABLE", "engine SENDLINE 03"}},
    {"Break", 0, VK, VK_BREAK, 0, {"client DISABLE", "engine SENDLINE 03"}},
    {"Break in review leaves review first",
     1,
     VK | CTRL,
     VK_BREAK,
     0,
     {"display SETREVIEW 0", "client DISABLE", "engine SENDLINE 03"}},
    {"Ctrl+X does nothing", 0, CH | CTRL, 0, 'x', {}},
    // A character beyond Latin-1 is no letter, whatever its low byte says.
    {"Ctrl with U+0143, whose low byte is C", 0, CH | CTRL, 0, 0x143, {}},
    {"U+0141, whose low byte is A", 0, CH, 0, 0x141, {}},
    {"Ctrl with U+2766, whose low byte is f", 0, CH | CTRL, 0, 0x2766, {}},
    {"Ctrl+B does nothing", 0, CH | CTRL, 0, 'b', {}},
    {"a released Ctrl+A sends nothing more", 0, CH | CTRL | UP, 0, 'a', {}},
    {"a released Break sends nothing more", 0, VK | UP, VK_BREAK, 0, {}},
    {"Enter sends the entry field's line",
     0,
     VK | CH,
     VK_NEWLINE,
     '\r',
     {"client DISABLE", "engine SENDLINE line"}},
    {"keypad Enter", 0, VK | CH, VK_ENTER, '\r', {"client DISABLE", "engine SENDLINE line"}},
    {"Enter in review also returns the display to the newest output",
     1,
     VK | CH,
     VK_NEWLINE,
     '\r',
     {"client DISABLE", "display KEY ESC", "engine SENDLINE line"}},
    {"a released Enter", 0, VK | CH | UP, VK_NEWLINE, '\r', {}},
    {"Esc in review goes to the display", 1, VK, VK_ESC, 0, {"display KEY ESC"}},
    {"PgUp scrolls the display", 0, VK, VK_PAGEUP, 0, {"display KEY PAGEUP"}},
    {"PgDn scrolls the display", 1, VK, VK_PAGEDOWN, 0, {"display KEY PAGEDOWN"}},
    {"Shift+Up enters review and scrolls",
     0,
     VK | SHIFT,
     VK_UP,
     0,
     {"display SETREVIEW 1", "display KEY UP flags=18"}},
    {"Shift+Down enters review and scrolls",
     0,
     VK | SHIFT,
     VK_DOWN,
     0,
     {"display SETREVIEW 1", "display KEY DOWN flags=18"}},
    {"Up in review scrolls", 1, VK, VK_UP, 0, {"display KEY UP"}},
    {"Shift+Down in review scrolls", 1, VK | SHIFT, VK_DOWN, 0, {"display KEY DOWN flags=18"}},
    {"Home does nothing here", 0, VK, VK_HOME, 0, {}},
    {"F13 has no program", 0, VK, VK_F13, 0, {}},
};

TEST_F(ClientKeys, EachKeyMakesItsRequestOrPassesToTheDisplay) {
    for (const KeyCase &c : kKeyCases) {
        SCOPED_TRACE(c.name);
        // Set for each case, because record_display changes the mode when a key enters or leaves
        // review.
        g_app.reviewMode = c.review;
        EXPECT_EQ(press(c.flags, c.vk, c.ch), c.expected);
    }
}

// The first and third presses send XOFF (13), the second and fourth XON (11). SetUp puts the
// counter at zero, which makes the first one XOFF.
TEST_F(ClientKeys, PauseAlternatesXoffAndXon) {
    const char *expected[] = {"13", "11", "13", "11"};
    for (const char *bytes : expected) {
        SCOPED_TRACE(bytes);
        // The parentheses around the braced list keep the preprocessor from splitting the macro's
        // arguments at its commas.
        EXPECT_EQ(press(VK, VK_PAUSE, 0),
                  (Events{"client DISABLE", std::string("engine SENDLINE ") + bytes}));
    }
    EXPECT_EQ(g_app.pausePresses, 4u);
}

TEST_F(ClientKeys, EscOutsideReviewClearsTheFieldAndRestartsRecall) {
    add_history({"a", "b"});
    press(VK, VK_UP, 0);
    press(VK, VK_UP, 0);
    ASSERT_EQ(entry_text(), "a");
    focus_elsewhere();
    // Outside review, Esc is settled within the client: no request goes out and the display is not
    // told.
    EXPECT_TRUE(press(VK, VK_ESC, 0).empty());
    EXPECT_EQ(entry_text(), "");
    // Up from "a" would wrap to "b" in any case, so the null cursor is what proves the restart.
    EXPECT_EQ(g_app.historyCursor, nullptr);
    EXPECT_EQ(FocusWindow(), g_w.entry);
    press(VK, VK_UP, 0);
    EXPECT_EQ(entry_text(), "b");
}

TEST_F(ClientKeys, TabFocusesTheFieldAndRestartsRecall) {
    add_history({"a", "b"});
    press(VK, VK_DOWN, 0);
    ASSERT_EQ(entry_text(), "a");
    focus_elsewhere();
    EXPECT_TRUE(press(VK, VK_TAB, 0).empty());
    EXPECT_EQ(g_app.historyCursor, nullptr);
    EXPECT_EQ(FocusWindow(), g_w.entry);
    EXPECT_EQ(entry_text(), "a"); // Tab keeps the text
    // A walk that went on from "a" would show "b" here; "a" again means that recall began anew at
    // the oldest line.
    press(VK, VK_DOWN, 0);
    EXPECT_EQ(entry_text(), "a");
}

// Recall walks the list and wraps at both ends.
struct RecallCase {
    const char *name;
    std::vector<const char *> history;
    std::vector<uint32_t> keys;
    std::vector<std::string> shown; // entry text after each key
};

// In "Up then Down" the two Ups go from "c" to "b", and Down returns to "c". With a single line, a
// step in either direction wraps onto that line again.
const RecallCase kRecallCases[] = {
    {"Up from the newest, wrapping", {"a", "b"}, {VK_UP, VK_UP, VK_UP}, {"b", "a", "b"}},
    {"Down with no cursor shows the oldest",
     {"a", "b", "c"},
     {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN},
     {"a", "b", "c", "a"}},
    {"Up then Down", {"a", "b", "c"}, {VK_UP, VK_UP, VK_DOWN}, {"c", "b", "c"}},
    {"Down wraps to the oldest, Up wraps back", {"a", "b"}, {VK_DOWN, VK_UP}, {"a", "b"}},
    {"one line", {"only"}, {VK_UP, VK_DOWN, VK_UP}, {"only", "only", "only"}},
    {"an empty history leaves the text", {}, {VK_UP, VK_DOWN}, {"typed", "typed"}},
};

TEST_F(ClientKeys, UpAndDownRecallTheHistory) {
    for (const RecallCase &c : kRecallCases) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so SetUp does not run between them and the list and cursor are
        // cleared here.
        reset_history();
        for (const char *line : c.history)
            add_history({line});
        // This text must be replaced when there is a line to recall, and must survive when the
        // history is empty.
        SetWindowText(g_w.entry, "typed");
        for (size_t i = 0; i < c.keys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(press(VK, c.keys[i], 0).empty());
            EXPECT_EQ(entry_text(), c.shown[i]);
        }
    }
}

// F1..F12 by shift level; Shift wins over Ctrl and Ctrl over Alt.
struct LevelCase {
    const char *name;
    uint32_t flags;
    uint32_t firstIndex;
};

const LevelCase kLevels[] = {
    {"no shift key", 0, 0},
    {"Shift", SHIFT, 12},
    {"Ctrl", CTRL, 24},
    {"Alt", ALT, 36},
    {"Shift and Ctrl: Shift wins", SHIFT | CTRL, 12},
    {"Shift and Alt", SHIFT | ALT, 12},
    {"Ctrl and Alt: Ctrl wins", CTRL | ALT, 24},
    {"all three", SHIFT | CTRL | ALT, 12},
};

// The reserved keys (F1, F10, Alt+F4, Alt+F5, Alt+F7 to Alt+F11) have no program to type,
// whatever their entry holds.
TEST_F(ClientKeys, FunctionKeysPutTheirProgramIntoTheField) {
    // Each text carries its own index, reserved entries included, so a wrong lookup shows which
    // entry was used.
    for (uint32_t i = 0; i < FUNCTION_KEY_COUNT; ++i)
        std::snprintf(g_profile.functionKeys[i].text, sizeof g_profile.functionKeys[i].text,
                      "program %u", i);
    for (const LevelCase &level : kLevels) {
        for (uint32_t key = 0; key < 12; ++key) {
            SCOPED_TRACE(std::string(level.name) + " F" + std::to_string(key + 1));
            SetWindowText(g_w.entry, "typed");
            EXPECT_TRUE(press(VK | level.flags, VK_F1 + key, 0).empty());
            // Shift+F3 gives 12 + 2 = 14 and so "program 14". A reserved index must leave "typed"
            // in the field although its entry has a text.
            const uint32_t index = level.firstIndex + key;
            EXPECT_EQ(entry_text(), IsReservedFunctionKey(int(index))
                                        ? "typed"
                                        : "program " + std::to_string(index));
        }
    }
}

TEST_F(ClientKeys, ReservedKeysNeverTypeTheirPlaceholder) {
    UserProfileStruct defaults;
    BuildDefaultProfile(&defaults, WindowPlacement{});
    // Only the key table is taken from the default profile; the other settings stay as they are.
    std::memcpy(g_profile.functionKeys, defaults.functionKeys, sizeof g_profile.functionKeys);
    struct Case {
        const char *name;
        uint32_t flags, vk;
    };
    const Case cases[] = {{"F1", 0, VK_F1},         {"F10", 0, VK_F10},
                          {"Alt+F4", ALT, VK_F4},   {"Alt+F5", ALT, VK_F5},
                          {"Alt+F7", ALT, VK_F7},   {"Alt+F10", ALT, VK_F10},
                          {"Alt+F11", ALT, VK_F11}, {"Alt+F1 is free", ALT, VK_F1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowText(g_w.entry, "half a comm");
        EXPECT_TRUE(press(VK | c.flags, c.vk, 0).empty()) << "no request, nothing sent";
        // Alt+F1 is the counter-example: it is not reserved and its default text is empty, so it
        // clears the field, while the reserved keys leave the half-typed command alone.
        EXPECT_EQ(entry_text(), c.flags == ALT && c.vk == VK_F1 ? "" : "half a comm");
    }
}

TEST_F(ClientKeys, AFunctionKeyWithEnterSubmitsThroughTheEnterKey) {
    // Entry 29 is Ctrl+F6: the Ctrl level begins at 24 and F6 adds 5.
    std::strcpy(g_profile.functionKeys[29].text, "db 0:0");
    g_profile.functionKeys[29].submitWithEnter = 1;
    // The client gives itself an Enter key, which then takes the same path as a typed one: disable
    // the client, then ask the engine to send the line.
    EXPECT_EQ(press(VK | CTRL, VK_F6, 0),
              (Events{"client KEY ENTER", "client DISABLE", "engine SENDLINE line"}));
    // The line goes with the request; the command line is emptied once it is posted.
    char line[400] = {};
    // The engine here only records the request and does not fetch its line, so the test takes it
    // in the engine's place.
    TakeEntryLine(line, sizeof line);
    EXPECT_STREQ(line, "db 0:0");
    EXPECT_EQ(entry_text(), "");
}

TEST_F(ClientKeys, AFunctionKeyTextFillingItsWholeFieldIsTakenWithoutOverrun) {
    FunctionKeyEntry &key = g_profile.functionKeys[1];
    // With the array full there is no zero to stop at, so the length has to come from the size of
    // the array. Entry 1 is F2 without a shift key.
    std::memset(key.text, 'k', sizeof key.text); // no terminating zero
    key.submitWithEnter = 0;
    press(VK, VK_F2, 0);
    EXPECT_EQ(entry_text(), std::string(sizeof key.text, 'k'));
}

// Uses the table as SetUp zeroed it. An empty entry still replaces the text, unlike a reserved
// key, which leaves it.
TEST_F(ClientKeys, AnEmptyFunctionKeyClearsTheField) {
    SetWindowText(g_w.entry, "typed");
    press(VK, VK_F2, 0);
    EXPECT_EQ(entry_text(), "");
}

// The entry field's procedure in line mode: editing stays in the field, the rest reaches the
// client through the field's own procedure.
MsgResult type(uint32_t flags, uint32_t vk, uint32_t ch) {
    // Goes through ENTRYWINPROC, unlike press, and does not drain: posts wait until the test
    // serves the queue. The result is 1 when the procedure has consumed the key.
    return SendMsg(g_w.entry, MSG_KEY, flags, MakeKeyCode(vk, ch));
}

void type_text(const char *text) {
    for (const char *p = text; *p; ++p)
        type(CH, 0, uint8_t(*p));
}

struct CursorCase {
    const char *name;
    const char *text;
    uint32_t startKey; // VK_HOME or VK_END
    uint32_t arrow;
    int presses;
    const char *after; // text after typing X at the cursor
};

// From the start, two presses in "abcdefghijkl" put the cursor after ten characters, so X follows
// j. From the end of "abcdefgh" one press goes back from 8 to 3. Blanks count like letters: "a b
// c" is five characters.
const CursorCase kCursorCases[] = {
    {"Ctrl+Right moves five characters", "abcdefgh", VK_HOME, VK_RIGHT, 1, "abcdeXfgh"},
    {"Ctrl+Right stops at the end", "abc", VK_HOME, VK_RIGHT, 1, "abcX"},
    {"twice", "abcdefghijkl", VK_HOME, VK_RIGHT, 2, "abcdefghijXkl"},
    {"Ctrl+Left moves five characters back", "abcdefgh", VK_END, VK_LEFT, 1, "abcXdefgh"},
    {"Ctrl+Left stops at the start", "abc", VK_END, VK_LEFT, 1, "Xabc"},
    {"words do not matter", "a b c d e f", VK_HOME, VK_RIGHT, 1, "a b cX d e f"},
};

TEST_F(ClientKeys, CtrlArrowsMoveTheCursorFiveCharacters) {
    for (const CursorCase &c : kCursorCases) {
        SCOPED_TRACE(c.name);
        SetWindowText(g_w.entry, c.text);
        type(VK, c.startKey, 0);
        for (int i = 0; i < c.presses; ++i)
            EXPECT_EQ(type(VK | CTRL, c.arrow, 0), 1u);
        // The typed X shows where the cursor stands.
        type(CH | SHIFT, 0, 'X');
        EXPECT_EQ(entry_text(), c.after);
    }
    drain();
    // The arrows and the letter were dealt with in the field; none of them reached the client.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ClientKeys, LineModeKeepsTextAndHandsShortcutsToTheClient) {
    g_events.clear();
    type_text("r 1");
    EXPECT_EQ(entry_text(), "r 1");
    drain();
    EXPECT_TRUE(g_events.empty());
    type(CH | CTRL, 0, 'a');
    type(CH | CTRL | UP, 0, 'a');
    drain();
    // The engine's request comes from the press but is posted, so it arrives after the release,
    // which was already ahead of it. The release adds no second request. Flags 9 are the character
    // flag 1 plus Ctrl 8; the release adds 4, giving 13.
    EXPECT_EQ(g_events, (Events{"client KEY vk0 flags=9", "client DISABLE",
                                "client KEY vk0 flags=13", "engine SENDLINE 01"}));
    EXPECT_EQ(entry_text(), "r 1");
}

// Direct mode: every key is consumed and at most one byte per press reaches the link.
class DirectMode : public ClientKeys {
  protected:
    void SetUp() override {
        // Must come first: the base SetUp turns direct mode off, so it can only be turned on after
        // it.
        ClientKeys::SetUp();
        link_ = std::make_unique<ServedLink>();
        ASSERT_TRUE(link_->open());
        g_app.directMode = 1;
    }
    void TearDown() override {
        g_app.directMode = 0;
        link_.reset();
    }
    // Everything the keys wrote, up to the marker byte typed last.
    std::string received_until_marker() {
        // The marker is written behind all earlier bytes, so a key that should write nothing is
        // proved by its absence, without waiting for a timeout. Direct mode must be on, or the
        // marker would be typed into the field.
        type(CH, 0, '~');
        std::string seen;
        EXPECT_TRUE(link_->peer().readUntil(&seen, "~", 30000));
        return seen;
    }

    std::unique_ptr<ServedLink> link_;
};

TEST_F(DirectMode, KeysWriteTheirBytesAndNothingElse) {
    struct Key {
        uint32_t flags, vk, ch;
    };
    const Key keys[] = {
        {CH | CTRL, 0, 'c'},         // 0x03
        {CH | CTRL | UP, 0, 'c'},    // release: nothing
        {CH | CTRL, 0, 'x'},         // nothing
        {CH, 0, 'x'},                // 0x78
        {CH | UP, 0, 'x'},           // nothing
        {VK | CH, VK_SPACE, ' '},    // exactly one 0x20
        {VK | CH, VK_NEWLINE, '\r'}, // 0x0D
        {VK, VK_F5, 0},              // nothing
        {CH | ALT, 0, 'x'},          // nothing
        {VK | CTRL, VK_RIGHT, 0},    // moves the cursor, writes nothing
        {VK, VK_UP, 0},              // no recall in direct mode
        {VK, VK_BACKSPACE, 0},       // 0x08
    };
    // Gives Up something to recall, so that the empty field at the end shows that it did not.
    add_history({"old"});
    for (const Key &k : keys)
        EXPECT_EQ(type(k.flags, k.vk, k.ch), 1u);
    // Only Ctrl+C, x, the blank, Enter and Backspace write a byte each. The hex escape ends before
    // x, which is no hex digit.
    EXPECT_EQ(received_until_marker(), std::string("\x03x \r\b~"));
    EXPECT_EQ(entry_text(), "");
    drain();
    EXPECT_TRUE(g_events.empty()) << "the client saw " << g_events.size() << " messages";
}

// A character goes as its bytes in the encoding in force; in Latin-1 one it has no byte for
// is refused with the note alarm, and nothing is written.
TEST_F(DirectMode, CharactersGoInTheEncodingInForce) {
    struct Case {
        const char *name;
        uint32_t encoding;
        std::vector<uint32_t> chars;
        std::string written;
        size_t alarms;
    };
    // In the last row U+2713 and U+20AC have no Latin-1 byte, which makes two alarms, and only
    // "ab" is written.
    const Case cases[] = {
        {"UTF-8",
         ENCODING_UTF8,
         {'G', 0xFC, 0x2713, 0x6F22, 0x1F600},
         "G\u00fc\u2713\u6f22\U0001f600",
         0},
        {"Latin-1", ENCODING_LATIN1, {'G', 0xFC, 0xDF}, "G\xfc\xdf", 0},
        {"Latin-1 refuses what it has not", ENCODING_LATIN1, {'a', 0x2713, 'b', 0x20AC}, "ab", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UseTextChoices text({c.encoding});
        std::vector<Alarm> alarms;
        DesktopRecorder r;
        r.alarm = [&](Alarm a) { alarms.push_back(a); };
        SetDesktopRecorder(r);
        // A refused character still returns 1: it counts as consumed and is not passed on to the
        // field.
        for (uint32_t ch : c.chars)
            EXPECT_EQ(type(CH, 0, ch), 1u);
        // The recorder's function refers to the local alarms list, so it is replaced before that
        // list goes out of scope.
        SetDesktopRecorder(DesktopRecorder{});
        EXPECT_EQ(received_until_marker(), c.written + "~");
        EXPECT_EQ(alarms, std::vector<Alarm>(c.alarms, Alarm::Note));
        EXPECT_EQ(entry_text(), "") << "nothing is typed into the field";
    }
}

// The keys come as the window system delivers them: a character beyond Latin-1 reaches the
// procedure too, and is sent rather than typed into the hidden field.
TEST_F(DirectMode, RealKeysOfAnyCharacterAreSent) {
    UseTextChoices text({ENCODING_UTF8});
    // One character within Latin-1, one beyond it, and one beyond 16 bits, which takes four bytes
    // in UTF-8.
    for (uint32_t ch : {0xFCu, 0x2713u, 0x1F600u})
        ASSERT_TRUE(SimulateKey(g_w.entry, VK_NONE, ch));
    EXPECT_EQ(received_until_marker(), "\u00fc\u2713\U0001f600~");
    EXPECT_EQ(entry_text(), "");
}

TEST_F(DirectMode, AFailedWriteIsNotReported) {
    // Without a device the byte has nowhere to go, yet the key must count as consumed and the
    // client must hear nothing.
    g_link.port.detach();
    EXPECT_EQ(type(CH, 0, 'x'), 1u);
    drain();
    EXPECT_TRUE(g_events.empty());
    g_link.port.attach(link_->handle(), LINK_PIPE);
    // Only the marker arrives: the x typed while the port was detached is lost and not sent later.
    EXPECT_EQ(received_until_marker(), "~");
}

TEST_F(DirectMode, LeavingDirectModeGivesTheFieldItsKeysBack) {
    g_app.directMode = 0;
    type_text("ab");
    EXPECT_EQ(entry_text(), "ab");
    // Turned on again only so that the marker reaches the link. Its arriving alone shows that "ab"
    // went into the field and not to the link.
    g_app.directMode = 1;
    EXPECT_EQ(received_until_marker(), "~");
}

} // namespace
