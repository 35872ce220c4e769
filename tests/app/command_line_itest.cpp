// Command-line handling (UM_SENDLINE, UM_SEARCHAGAIN and UM_STARTMAKE) against a real link: a
// Unix socket served by the test, a real entry field, and recording windows standing in for the
// display, the engine and the requester.
#include "app/command_line.h"
#include "app/engine_requests.h"

#include "app/client_keys.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "platform/os/link_device.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "resources/dialog_ids.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "tests/support/app_windows.h"
#include "tests/support/recording_window.h"
#include "tests/support/served_link.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace testkit;

// Tests hand a request to ServeRequest, deliver the messages it posted, and compare what came out:
// bytes on the socket, recorded posts, searches, alarms, the text left in the entry field and the
// command history. The recording hooks write to globals, so tables that run several rows in one
// test clear those records between rows. The order within a row matters: set the state, serve the
// request, call drain(), then compare. Most requests run directly on the test's own thread; the
// last test sends one through a second thread with its own message queue. The sentinel message
// below is what drain() uses to know that earlier posts have arrived.
constexpr Msg kSentinel = MSG_USER + 999;
// The field holds more than the engine reads, so the 399-character limit can be seen.
constexpr uint32_t kEntryLimit = 1000;

// The plain handles are copies taken from the owning pointers below, so they are valid only while
// those owners live, from SetUpTestSuite to TearDownTestSuite.
struct Windows {
    Window client = 0, entry = 0, display = 0, engine = 0;
    // The entry field lives in a frame's client, as in the program; that client is the
    // requester.
    std::unique_ptr<RecordingFrame> frame;
    std::unique_ptr<RecordingWindow> displayWindow, engineWindow;
};
Windows g_w;
// Posts to the requester, posts to the engine and text shown on the display share this list in
// delivery order, so an expected list also checks that, say, NOTFOUND comes before DONE.
std::vector<std::string> g_events;
std::vector<std::string> g_searches; // patterns the display was asked for
// What the display window answers; zero means the search found nothing.
MsgResult g_searchResult = 0;
bool g_sentinelSeen = false;
int g_alarms = 0;

// The requester, the display and the engine are recording windows that put what the test
// looks at into ordered lists.
void record_client(const Posted &p) {
    // The first number is the request being answered and the second its result. Expected strings
    // spell the request as a literal (4103 for UM_SENDLINE, 4131 for UM_SEARCHAGAIN, 4132 for
    // UM_STARTMAKE), so renumbering the messages means changing the tables too.
    if (p.msg == UM_DONE)
        g_events.push_back("DONE " + std::to_string(p.mp1) + " " + std::to_string(p.mp2));
    else if (p.msg == UM_NOTFOUND)
        g_events.push_back("NOTFOUND");
}

// Searches go to a list of their own, while appended text joins the events so that its place
// before DONE is checked.
void record_display(const Posted &p) {
    if (p.msg == UM_SEARCH)
        g_searches.push_back(SearchPatternOf(p.mp1));
    else if (p.msg == UM_SEARCHNEXT)
        g_searches.push_back("(next)");
    else if (p.msg == UM_APPENDTEXT)
        g_events.push_back(std::string("SHOWN ") + PeekAppendText(p.mp1));
}

void record_engine(const Posted &p) {
    switch (p.msg) {
    // The sentinel sets a flag and adds no event, otherwise each expected list would have to
    // contain it.
    case kSentinel: g_sentinelSeen = true; return;
    case UM_LINKBROKEN: g_events.push_back("LINKBROKEN " + std::to_string(p.mp1)); return;
    case UM_FILENOTFOUND: g_events.push_back("FILENOTFOUND"); return;
    // An engine message no test expects still lands in the list, so it fails the comparison
    // instead of passing unseen.
    default: g_events.push_back("engine msg " + std::to_string(p.msg)); return;
    }
}

// Serves the user-interface queue until everything posted so far has been delivered.
void drain() {
    // The flag has to be lowered before posting; left true by an earlier drain, it would end the
    // wait at once.
    g_sentinelSeen = false;
    // The sentinel is posted last and the queue keeps its order, so once it is seen, what this
    // thread posted before it has been delivered. This says nothing about posts another thread has
    // yet to make.
    ASSERT_TRUE(PostMsg(g_w.engine, kSentinel));
    ASSERT_TRUE(ProcessEventsUntil([] { return g_sentinelSeen; }, 30000));
}

std::string entry_text() {
    // One byte more than the field's limit, so a full field still fits with its terminating zero.
    char buf[kEntryLimit + 1] = {};
    GetWindowText(g_w.entry, buf, sizeof buf);
    return buf;
}

// Copies the saved lines from head to tail, which is oldest first.
std::vector<std::string> history() {
    std::vector<std::string> out;
    for (StringQueueNode *n = g_app.history.head; n; n = n->next)
        out.push_back(n->text);
    return out;
}

void reset_history() {
    StringQueueClear(&g_app.history);
    // The cursor points at a node of the list just cleared, so it must not outlive it.
    g_app.historyCursor = nullptr;
}

using Strings = std::vector<std::string>;

// The windows are built once for the whole suite; the wiring, the link and the profile settings
// are set up again for each test, so a test may change them freely.
class CommandDispatch : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        g_w.frame = std::make_unique<RecordingFrame>();
        g_w.frame->client().hook = record_client;
        g_w.client = g_w.frame->client();
        g_w.displayWindow = std::make_unique<RecordingWindow>(ID_DISPLAY);
        g_w.displayWindow->hook = record_display;
        // Reads the global at the time of the call, so a test can change the answer between rows
        // without installing a new hook.
        g_w.displayWindow->answer = [](const Posted &) { return g_searchResult; };
        g_w.display = *g_w.displayWindow;
        // The field is created as a child of the client, so the frame has to exist first.
        g_w.entry = CreateEntryField(g_w.client, ID_ENTRY, kEntryLimit);
        g_w.engineWindow = std::make_unique<RecordingWindow>();
        g_w.engineWindow->hook = record_engine;
        g_w.engine = *g_w.engineWindow;
        ASSERT_NE(g_w.display, 0u);
        ASSERT_NE(g_w.entry, 0u);
        ASSERT_NE(g_w.engine, 0u);
        DesktopRecorder r;
        // A Note counts 1 and another kind of alarm 100, so a wrong kind can never match an
        // expected count of 0 or 1.
        r.alarm = [](Alarm a) { g_alarms += a == Alarm::Note ? 1 : 100; };
        SetDesktopRecorder(r);
    }
    static void TearDownTestSuite() {
        SetDesktopRecorder({});
        // The owners sit in a global, so they are released here by hand; otherwise they would live
        // on until the program's static objects are destroyed.
        g_w.engineWindow.reset();
        g_w.displayWindow.reset();
        g_w.frame.reset();
        reset_history();
    }

    void SetUp() override {
        wire_.emplace(AppWindows{.client = g_w.client,
                                 .display = g_w.display,
                                 .entry = g_w.entry,
                                 .engine = g_w.engine});
        reset_history();
        // With a minimum of 2, "r" is not saved and "ab" is. Tests that send one-letter lines and
        // look at the history depend on this.
        g_profile.minSavedCommandLength = 2;
        g_profile.structFlags = 0;
        g_profile.makeCommand[0] = '\0';
        g_searchResult = 0;
        link_ = std::make_unique<ServedLink>();
        ASSERT_TRUE(link_->open());
        // Opening the link may leave messages in the queue; they are delivered and forgotten here
        // so that a test starts with empty records.
        drain();
        clear_records();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the link goes while the windows are still
        // wired.
        link_.reset();
        wire_.reset();
    }

    // Clears the records only. The history, the display's answer and the text in the field carry
    // over to the next row unless the test resets them.
    static void clear_records() {
        g_events.clear();
        g_searches.clear();
        g_alarms = 0;
    }
    // Types `text` into the field and lets the engine take it.
    static void send_line(const std::string &text) {
        SetWindowText(g_w.entry, text);
        // Makes sure the field took the text whole; a 450-character line cut short here would make
        // the 399-character row meaningless.
        ASSERT_EQ(entry_text(), text);
        // The zero last parameter means the line is read from the entry field; a non-zero one is a
        // pointer to a fixed text to send instead.
        ServeRequest(UM_SENDLINE, g_w.client, 0);
        drain();
    }
    // Everything written to the link, up to a marker written last.
    std::string received() {
        // The marker makes "nothing was sent" testable without waiting for a timeout: the read
        // ends at "#" and what precedes it is the answer. Text sent by a test must therefore not
        // contain "#". Reading also empties the socket for the next row.
        EXPECT_TRUE(LinkWrite(link_->handle(), "#", 1));
        std::string seen;
        EXPECT_TRUE(link_->peer().readUntil(&seen, "#", 30000));
        // Cuts off the marker. If nothing was read, size() - 1 wraps to the largest value and
        // substr still gives an empty string.
        return seen.substr(0, seen.size() - 1);
    }

    std::unique_ptr<ServedLink> link_;
    std::optional<WireAppWindows> wire_;
};

// One typed line with the settings it meets and everything it should cause. Where the line is not
// for the link, `sent` is empty.
struct LineCase {
    const char *name;
    std::string typed;
    uint32_t structFlags;
    MsgResult searchResult;
    std::string sent; // bytes on the link
    Strings events;   // posts to the requester and the engine
    Strings searches;
    int alarms;
};

// 450 characters lie between the 399 that are read and the 1000 the field accepts. It is defined
// ahead of the tables because they copy it during static initialization, which follows the order
// in the file.
const std::string kLong(450, 'x');

// DONE carries 1 for a line that went to the link and 0 for one handled as a search, macro or
// structure command. The rows with a bare "/" set the display's answer to 1, so their alarm can
// only come from the missing pattern. In "  /abc def " the outer blanks and the slash go and the
// inner blank stays, giving "abc def".
const LineCase kLineCases[] = {
    {"a plain command", "r", 0, 0, "r\r", {"DONE 4103 1"}, {}, 0},
    {"an empty line sends the carriage return alone", "", 0, 0, "\r", {"DONE 4103 1"}, {}, 0},
    {"blanks around are trimmed", "  r  ", 0, 0, "r\r", {"DONE 4103 1"}, {}, 0},
    {"a leading tab stays", "\tr", 0, 0, "\tr\r", {"DONE 4103 1"}, {}, 0},
    {"a trailing tab goes", "db 0\t", 0, 0, "db 0\r", {"DONE 4103 1"}, {}, 0},
    {"inner blanks stay", "db  0:0 l10", 0, 0, "db  0:0 l10\r", {"DONE 4103 1"}, {}, 0},
    {"fm alone repeats the last fm or fl, and says so when there is none",
     "fm",
     STRUCT_FORMATTING_ENABLED,
     0,
     "",
     {"SHOWN No fm or fl to repeat yet.\n", "DONE 4103 0"},
     {},
     0},
    {"fl alone as well",
     "FL",
     STRUCT_FORMATTING_ENABLED,
     0,
     "",
     {"SHOWN No fm or fl to repeat yet.\n", "DONE 4103 0"},
     {},
     0},
    {"fmx alone is a plain line",
     "fmx",
     STRUCT_FORMATTING_ENABLED,
     0,
     "fmx\r",
     {"DONE 4103 1"},
     {},
     0},
    {"flood is the debugger's, not fl",
     "flood 3",
     STRUCT_FORMATTING_ENABLED,
     0,
     "flood 3\r",
     {"DONE 4103 1"},
     {},
     0},
    {"fl alone with formatting off is a plain line", "fl", 0, 0, "fl\r", {"DONE 4103 1"}, {}, 0},
    {"fm with an address but formatting off",
     "fm _ptda 1234",
     0,
     0,
     "fm _ptda 1234\r",
     {"DONE 4103 1"},
     {},
     0},
    {"fmx with an address and no current structure is taken, and tells what is missing",
     "FMX 1234",
     STRUCT_FORMATTING_ENABLED,
     0,
     "",
     {"SHOWN No current structure: choose one in the struct list (Alt+S) or name a tag after "
      "the address.\n",
      "DONE 4103 0"},
     {},
     0},
    {"/ alone alarms and sends nothing", "/", 0, 1, "", {"DONE 4103 0"}, {}, 1},
    {"/ and blanks alarm", "/   ", 0, 1, "", {"DONE 4103 0"}, {}, 1},
    {"a search that finds", "/ abc", 0, 1, "", {"DONE 4103 0"}, {"abc"}, 0},
    {"a search that finds nothing, and the client is told",
     "  /abc def ",
     0,
     0,
     "",
     {"NOTFOUND", "DONE 4103 0"},
     {"abc def"},
     1},
    {"a macro that cannot be found",
     "*mymacro 1 2",
     0,
     0,
     "",
     {"FILENOTFOUND", "DONE 4103 0"},
     {},
     0},
    {"only 399 characters are read",
     kLong,
     0,
     0,
     std::string(399, 'x') + "\r",
     {"DONE 4103 1"},
     {},
     0},
};

TEST_F(CommandDispatch, EntryLinesAreClassifiedAndSent) {
    for (const LineCase &c : kLineCases) {
        SCOPED_TRACE(c.name);
        clear_records();
        g_profile.structFlags = c.structFlags;
        g_searchResult = c.searchResult;
        send_line(c.typed);
        EXPECT_EQ(received(), c.sent);
        EXPECT_EQ(g_events, c.events);
        EXPECT_EQ(g_searches, c.searches);
        EXPECT_EQ(g_alarms, c.alarms);
        // The field is emptied whichever way the line was handled, even when nothing was sent.
        EXPECT_EQ(entry_text(), "");
    }
}

// While a dropped link waits to be reopened a typed line goes nowhere and stays in the command
// line, with a beep, to be sent once the link is back; a search still works. With the reopen
// off the line is sent (and its failure reported) as ever.
TEST_F(CommandDispatch, ALineTypedWhileTheLinkIsDownStaysInTheCommandLine) {
    struct Case {
        const char *name;
        uint32_t condition, reopen;
        // `entryAfter` is the field's text once the request is served: the untouched line if it
        // was held back, empty if it was taken.
        std::string typed, sent, entryAfter;
        Strings events;
        int alarms;
    };
    const Case cases[] = {
        {"down, reopening",
         LINK_REOPENING,
         REOPEN_ON,
         "db 30:0 l10",
         "",
         "db 30:0 l10",
         {"DONE 4103 0"},
         1},
        {"down, about to reopen", LINK_DOWN, REOPEN_ON, "  r  ", "", "  r  ", {"DONE 4103 0"}, 1},
        {"a search is the display's",
         LINK_REOPENING,
         REOPEN_ON,
         "/abc",
         "",
         "",
         {"NOTFOUND", "DONE 4103 0"},
         1},
        {"down, reopen off", LINK_DOWN, REOPEN_OFF, "r", "r\r", "", {"DONE 4103 1"}, 0},
        {"up", LINK_UP, REOPEN_ON, "r", "r\r", "", {"DONE 4103 1"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_records();
        // Only the recorded condition changes; the socket itself stays open. That is why "r" still
        // arrives as "r\r" in the row with the link down and the reopen off.
        g_link.linkDown = c.condition;
        g_preferences.reopenLink = c.reopen;
        send_line(c.typed);
        // Both globals are put back before anything is checked, so the row's condition covers the
        // request alone and does not leak into the marker write or later tests.
        g_link.linkDown = LINK_UP;
        g_preferences.reopenLink = REOPEN_ON;
        EXPECT_EQ(received(), c.sent);
        EXPECT_EQ(g_events, c.events);
        EXPECT_EQ(g_alarms, c.alarms);
        EXPECT_EQ(entry_text(), c.entryAfter);
    }
    // The two "r" lines are missing because one character is below the minimum of 2, while "  r  "
    // counts as five, blanks included. The parentheses around Strings keep the macro from
    // splitting the list at its commas.
    EXPECT_EQ(history(), (Strings{"db 30:0 l10", "  r  ", "/abc"}))
        << "a kept line is in the history too";
}

// A fixed text (a break, the modem escape) that cannot be written while the link waits to be
// reopened beeps; with the reopen off it is the broken link's alert, as ever.
TEST_F(CommandDispatch, AFixedTextOnADroppedLinkBeepsWhileItIsReopened) {
    struct Case {
        const char *name;
        uint32_t reopen;
        Strings events;
        int alarms;
    };
    // The two outcomes exclude each other: a beep without LINKBROKEN, or LINKBROKEN without a
    // beep. DONE follows in both.
    const Case cases[] = {
        {"reopening", REOPEN_ON, {"DONE 4103 0"}, 1},
        {"reopen off", REOPEN_OFF, {"LINKBROKEN 4103", "DONE 4103 0"}, 0},
    };
    link_.reset(); // no link: every write fails
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_records();
        g_link.linkDown = LINK_DOWN;
        g_preferences.reopenLink = c.reopen;
        // The text travels as a bare pointer in the message parameter; a string literal stays
        // valid however late it is read.
        ServeRequest(UM_SENDLINE, g_w.client, reinterpret_cast<MsgParam>("+++"));
        drain();
        g_link.linkDown = LINK_UP;
        g_preferences.reopenLink = REOPEN_ON;
        EXPECT_EQ(g_events, c.events);
        EXPECT_EQ(g_alarms, c.alarms);
    }
}

struct HistoryCase {
    const char *name;
    uint32_t minLength;
    Strings typed;
    Strings saved;
};

// A line is compared with the newest saved line, not the last typed one: in "ab", "r", "ab" the
// "r" was never saved, so the second "ab" is a repeat and is dropped. The minimum is inclusive, 49
// characters failing and 50 passing. Read as signed, 0xFFFFFFFF would be -1 and let every line in;
// unsigned, it keeps out even 450 characters.
const HistoryCase kHistoryCases[] = {
    {"short lines are not saved", 2, {"", "r", "ab"}, {"ab"}},
    {"saved untrimmed", 2, {"  r  "}, {"  r  "}},
    {"the same line twice in a row is saved once", 2, {"ab", "ab"}, {"ab"}},
    {"with another line between it is saved twice", 2, {"ab", "cd", "ab"}, {"ab", "cd", "ab"}},
    {"a short line between does not count", 2, {"ab", "r", "ab"}, {"ab"}},
    {"the comparison is exact", 1, {"ab", "AB", "ab ", "ab"}, {"ab", "AB", "ab ", "ab"}},
    {"minimum 0 saves the empty line once", 0, {"", ""}, {""}},
    {"minimum 50", 50, {std::string(49, 'y'), std::string(50, 'z')}, {std::string(50, 'z')}},
    {"the minimum is unsigned", 0xFFFFFFFFu, {"ab", kLong}, {}},
    {"searches and macros are saved too", 2, {"/abc", "*m"}, {"/abc", "*m"}},
};

TEST_F(CommandDispatch, HistoryKeepsLongEnoughNewLines) {
    for (const HistoryCase &c : kHistoryCases) {
        SCOPED_TRACE(c.name);
        reset_history();
        g_profile.minSavedCommandLength = c.minLength;
        for (const std::string &t : c.typed)
            send_line(t);
        EXPECT_EQ(history(), c.saved);
        // The queue's own count is checked against the walk through its nodes, since the two are
        // kept separately.
        EXPECT_EQ(g_app.history.count, c.saved.size());
        // The result is not needed; the call takes this row's bytes off the socket so they do not
        // pile up.
        received();
    }
}

// The first recall puts the cursor on the tail, "second". The unsaved "r" leaves it there, so the
// next recall moves on to "first". Sending "second" again adds nothing but clears the cursor, so
// the last recall starts from the newest line once more.
TEST_F(CommandDispatch, SavingResetsTheRecallCursorAndAShortLineDoesNot) {
    send_line("first");
    send_line("second");
    HistoryRecall(true);
    ASSERT_NE(g_app.historyCursor, nullptr);
    send_line("r"); // too short: the cursor stays
    EXPECT_EQ(g_app.historyCursor, g_app.history.tail);
    HistoryRecall(true);
    EXPECT_EQ(entry_text(), "first");
    send_line("second"); // a repeat of the newest is not saved, but resets the cursor
    EXPECT_EQ(g_app.historyCursor, nullptr);
    EXPECT_EQ(history(), (Strings{"first", "second"}));
    HistoryRecall(true);
    EXPECT_EQ(entry_text(), "second");
    received();
}

TEST_F(CommandDispatch, SentLinesAreRecalledNewestFirst) {
    g_profile.minSavedCommandLength = 1;
    send_line("a");
    send_line("b");
    EXPECT_EQ(received(), "a\rb\r");
    // Two lines and three recalls: after the oldest, "a", recall wraps round to the newest, "b".
    for (const char *shown : {"b", "a", "b"}) {
        HistoryRecall(true);
        EXPECT_EQ(entry_text(), shown);
    }
}

struct FixedCase {
    const char *name;
    const char *text;
};

const FixedCase kFixedCases[] = {
    {"control-A", "\x01"}, {"break", "\x03"},       {"XOFF", "\x13"},
    {"XON", "\x11"},       {"modem escape", "+++"},
};

// Unlike typed lines, these get no carriage return, are not saved in the history, and report 0 in
// DONE although they were sent.
TEST_F(CommandDispatch, FixedStringsAreSentUnchangedAndLeaveTheFieldAlone) {
    SetWindowText(g_w.entry, "half typed");
    for (const FixedCase &c : kFixedCases) {
        SCOPED_TRACE(c.name);
        clear_records();
        ServeRequest(UM_SENDLINE, g_w.client, reinterpret_cast<MsgParam>(c.text));
        drain();
        EXPECT_EQ(received(), c.text);
        EXPECT_EQ(g_events, Strings{"DONE 4103 0"});
    }
    EXPECT_EQ(entry_text(), "half typed");
    EXPECT_EQ(g_app.history.count, 0u);
}

TEST_F(CommandDispatch, AFailedWriteDeclaresTheLinkBroken) {
    // With the port detached the write fails, while the rest of the program still believes the
    // link is up.
    g_link.port.detach();
    send_line("r");
    // DONE still says 1 after a failed write: the number tells how the line was handled, not
    // whether it arrived. LINKBROKEN comes first.
    EXPECT_EQ(g_events, (Strings{"LINKBROKEN 4103", "DONE 4103 1"}));
    EXPECT_EQ(history(), Strings{});
    clear_records();
    ServeRequest(UM_SENDLINE, g_w.client, reinterpret_cast<MsgParam>("\x03"));
    drain();
    EXPECT_EQ(g_events, (Strings{"LINKBROKEN 4103", "DONE 4103 0"}));
}

// Here the other end closes the socket. The line is lost to the link and gone from the field, but
// it is in the history and can be recalled.
TEST_F(CommandDispatch, APeerThatWentAwayBreaksTheLink) {
    link_->peer().close();
    send_line("db 0:0");
    EXPECT_EQ(g_events, (Strings{"LINKBROKEN 4103", "DONE 4103 1"}));
    EXPECT_EQ(entry_text(), "");
    EXPECT_EQ(history(), Strings{"db 0:0"});
}

TEST_F(CommandDispatch, ASearchIsNotSentAndNotBroken) {
    g_link.port.detach();
    send_line("/abc");
    // The port is detached as well, so the absence of LINKBROKEN shows that a search never tries
    // to write.
    EXPECT_EQ(g_events, (Strings{"NOTFOUND", "DONE 4103 0"}));
}

TEST_F(CommandDispatch, ARequesterOfZeroGetsNoAnswer) {
    SetWindowText(g_w.entry, "r");
    // A requester of zero suppresses only the DONE post; the line is still read and sent.
    ServeRequest(UM_SENDLINE, 0, 0);
    drain();
    EXPECT_EQ(received(), "r\r");
    EXPECT_TRUE(g_events.empty());
}

TEST_F(CommandDispatch, SearchAgainAlarmsAndTellsTheClientOnlyWhenNothingIsFound) {
    struct Case {
        MsgResult found;
        int alarms;
        Strings events;
    };
    // Any non-zero answer counts as found, hence both 1 and 7. DONE carries 0 in each case, so the
    // client learns of a failure from NOTFOUND alone.
    for (const Case &c : {Case{0, 1, {"NOTFOUND", "DONE 4131 0"}}, Case{1, 0, {"DONE 4131 0"}},
                          Case{7, 0, {"DONE 4131 0"}}}) {
        SCOPED_TRACE(c.found);
        clear_records();
        g_searchResult = c.found;
        ServeRequest(UM_SEARCHAGAIN, g_w.client, 0);
        drain();
        EXPECT_EQ(g_searches, Strings{"(next)"});
        EXPECT_EQ(g_alarms, c.alarms);
        EXPECT_EQ(g_events, c.events);
    }
    EXPECT_EQ(received(), "");
}

struct MakeCase {
    const char *name;
    std::string command;
    MsgResult status;
};

TEST_F(CommandDispatch, MakeReportsTheCommandsExitStatus) {
    std::string file = link_->dir() + "/made";
    // 127 is the shell's status for a command it cannot find. In the last row `$$` is the shell's
    // own process, so it dies without an exit status and 128 plus the signal number, 137, is
    // reported.
    const MakeCase cases[] = {
        {"empty", "", 0},
        {"success", "true", 0},
        {"exit 3", "exit 3", 3},
        {"a command that writes a file", "echo made > '" + file + "' && test -s '" + file + "'", 0},
        {"a missing program", "/nonexistent/zelvon-make", 127},
        {"killed by a signal", "kill -9 $$", 128 + 9},
    };
    for (const MakeCase &c : cases) {
        SCOPED_TRACE(c.name);
        clear_records();
        // Strictly less, because strcpy also writes the terminating zero. The file row contains a
        // directory path whose length varies.
        ASSERT_LT(c.command.size(), sizeof g_profile.makeCommand);
        std::strcpy(g_profile.makeCommand, c.command.c_str());
        ServeRequest(UM_STARTMAKE, g_w.client, 0);
        drain();
        // DONE has to be in the queue ahead of drain()'s sentinel, so the request must not return
        // before the command has ended.
        EXPECT_EQ(g_events, Strings{"DONE 4132 " + std::to_string(c.status)});
    }
    // Shows that the command really ran, with its redirection and `&&` understood, and that the 0
    // was not just a default.
    EXPECT_TRUE(FileExists(file));
}

TEST_F(CommandDispatch, AMakeCommandFillingItsWholeFieldIsNotOverrun) {
    std::memset(g_profile.makeCommand, ' ', sizeof g_profile.makeCommand);
    // Copies six characters without a zero, and blanks fill the rest, so the reader has to stop at
    // the array's size. The shell ignores the trailing blanks and exits with 5.
    std::memcpy(g_profile.makeCommand, "exit 5", 6); // no terminating zero anywhere
    ServeRequest(UM_STARTMAKE, g_w.client, 0);
    drain();
    EXPECT_EQ(g_events, Strings{"DONE 4132 5"});
}

// The same request handled where it really runs: an object window on another thread, which
// reads and clears the field through the user-interface thread.
MsgResult test_engine_proc(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    // The poster puts the requester in the first parameter and the text pointer, or zero, in the
    // second.
    case UM_SENDLINE: ServeRequest(UM_SENDLINE, Window(mp1), mp2); return 0;
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

TEST_F(CommandDispatch, TheEngineThreadReadsAndClearsTheField) {
    RegisterWindowClass("TestDispatchEngineThread", test_engine_proc);
    // Written by the engine thread and read by this one, so it is atomic; a non-zero value also
    // signals that the window is ready for posts.
    std::atomic<Window> worker{0};
    Thread engine(256 * 1024, [&worker] {
        // The queue must exist before the window is created and be destroyed only after the loop
        // has ended.
        CreateMessageQueue();
        worker = CreateObjectWindow("TestDispatchEngineThread", 0);
        RunMessageLoop();
        DestroyMessageQueue();
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return worker.load() != 0; }, 30000));
    SetWindowText(g_w.entry, "  db 0:0  ");
    ASSERT_TRUE(PostMsg(worker, UM_SENDLINE, g_w.client, 0));
    // Waits for the event itself and not with drain(), whose sentinel comes from this thread and
    // could overtake the worker's DONE. Events must be served meanwhile, because the worker
    // reaches the field through this thread.
    ASSERT_TRUE(ProcessEventsUntil([] { return !g_events.empty(); }, 30000));
    EXPECT_EQ(g_events, Strings{"DONE 4103 1"});
    EXPECT_EQ(received(), "db 0:0\r");
    EXPECT_EQ(entry_text(), "");
    EXPECT_EQ(history(), Strings{"  db 0:0  "});
    // Ends the worker's loop so that join() can return. The join must come before `worker` goes
    // out of scope, since the thread holds a reference to it.
    PostMsg(worker, MSG_QUIT);
    engine.join();
}

} // namespace
