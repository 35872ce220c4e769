// The fm command against a real socket link served by the test, with the engine's handlers on
// an engine thread of their own, a real entry field, display window and struct list: the
// request written, the tag search, timer 381, and what is shown for each outcome.
#include "structs/dump_command.h"

#include "app/command_line.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "display/display_window.h"
#include "link/link_session.h"
#include "platform/os/fault_guard.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/layout_model.h"
#include "structs/line_output.h"
#include "structs/struct_list.h"
#include "structs/struct_list_dialog.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/display_lines.h"
#include "tests/support/test_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace settingstest;
using testkit::RecordingFrame;
using testkit::TestEngine;
using Strings = std::vector<std::string>;

// Held for every access to g_events, since the client's messages and the engine's arrive on two
// different threads and both append to the list.
std::mutex g_lock;
Strings g_events; // UM_DONE to the client, alerts the engine would forward

void Record(const std::string &e) {
    std::lock_guard lock(g_lock);
    g_events.push_back(e);
}

// Returns a copy, so a caller can compare or sort the events after the lock is released while the
// other thread goes on recording.
Strings Events() {
    std::lock_guard lock(g_lock);
    return g_events;
}

// The client hears UM_DONE, the engine the alerts it would forward; both go into one list.
void RecordDone(const Posted &p) {
    // Other messages to the client are ignored. The two numbers are the finished request and its
    // outcome: "DONE 4104 1" follows UM_OPENLINK, "DONE 4103 0" a UM_SENDLINE that started no
    // dump, and "DONE 4124 1" a dump that was formatted.
    if (p.msg == UM_DONE)
        Record("DONE " + std::to_string(p.mp1) + " " + std::to_string(p.mp2));
}

// TestEngine gets this function in SetUp and runs it on the engine's side. Timer messages have to
// be passed on to OnDumpCaptureTimer here, or a dump capture would never end in these tests; a
// broken link is only recorded, so that a test can assert it.
void EngineOther(const Posted &p) {
    if (p.msg == MSG_TIMER)
        OnDumpCaptureTimer(g_app.engine, uint32_t(p.mp1));
    else if (p.msg == UM_LINKBROKEN)
        Record("LINKBROKEN " + std::to_string(p.mp1));
}

class DumpCommand : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The display class must be registered before CreateWindow below can name it.
        RegisterDisplayClass();
        s_host = new RecordingFrame(800, 600, ID_FRAME_RESOURCE);
        s_host->client().hook = RecordDone;
        s_frame = s_host->frame();
        s_client = s_host->client();
        s_display = CreateWindow(DISPLAY_CLASS, s_client, s_client, ID_DISPLAY, 0);
        SetWindowRect(s_display, 0, 20, 600, 400);
        s_entry = CreateEntryField(s_client, ID_ENTRY, 260);
        s_list = LoadStructListDialog(s_client);
    }
    static void TearDownTestSuite() {
        // The three child windows go before the host on whose client they were created, and hReset
        // then drops the structures the last test parsed.
        DestroyWindow(s_list);
        DestroyWindow(s_entry);
        DestroyWindow(s_display);
        delete s_host;
        hReset();
    }

    // The globals are filled before the engine thread starts, because its handlers read them; the
    // link is opened last, when both the engine and the listening socket exist.
    void SetUp() override {
        g_app.client = s_client;
        g_app.display = s_display;
        g_app.entry = s_entry;
        g_app.structListDialog = s_list;
        g_profile.structFlags = STRUCT_FORMATTING_ENABLED;
        g_profile.integerSize = 4;
        g_profile.minSavedCommandLength = 2;
        g_profile.bufferLength = 512;
        // Both pointers lead into vectors owned by the fixture, so they are valid for one test
        // only and TearDown sets them to null.
        g_link.captureText = captureText_.data();
        g_link.dumpBytes = dumpBytes_.data();
        g_link.captureQueue.lock = &g_link.captureLock;
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        // Silences the parser's diagnostics during a test; TearDown sends them to stderr again.
        SetParserDiagnostics(nullptr);
        {
            std::lock_guard lock(g_lock);
            g_events.clear();
        }
        engine_ = std::make_unique<TestEngine>(nullptr, EngineOther);
        g_app.engine = *engine_;

        const std::string path = dir_.file("link.sock");
        // The server listens before UM_OPENLINK is posted, so the engine's connection attempt
        // finds a socket at that path.
        ASSERT_TRUE(server_.listenUnix(path));
        std::memset(g_profile.portName, 0, sizeof g_profile.portName);
        // Copying one byte less than the array holds, after zeroing it, leaves a terminator even
        // when the scratch path is too long and gets cut.
        std::strncpy(g_profile.portName, path.c_str(), sizeof g_profile.portName - 1);
        PostMsg(g_app.engine, UM_OPENLINK, s_client);
        peer_ = server_.accept(10000);
        ASSERT_TRUE(peer_.valid());
        // Opening the link reports its own UM_DONE. It is awaited and then cleared, so that each
        // test can compare the whole event list with only its own events.
        ASSERT_TRUE(WaitFor([] { return Events() == Strings{"DONE 4104 1"}; }));
        Clear();
    }

    // The engine is stopped first, so that no handler is still using the link, the capture buffers
    // or the queue while they are closed, detached and emptied. The link state is then put back by
    // hand, since g_link outlives the test and some tests end in the middle of a capture.
    void TearDown() override {
        engine_.reset();
        CloseLinkForShutdown();
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        g_link.captureMode = CAPTURE_NONE;
        g_link.captureText = nullptr;
        g_link.dumpBytes = nullptr;
        StringQueueClear(&g_link.captureQueue);
        peer_.close();
        server_.close();
        SetParserDiagnostics(stderr);
        g_app.engine = 0;
        LogClose();
        ResetPreferences();
    }

    static void Load(const std::string &declarations) {
        hLoadKeywords();
        ASSERT_EQ(ParseHeaderText(declarations), 1);
        FillStructList();
    }
    static void Clear() {
        std::lock_guard lock(g_lock);
        g_events.clear();
        SendEraseAll(s_display);
    }
    // Types the line and hands it to the engine as the client does on Enter.
    void Send(const std::string &line) {
        SetWindowText(s_entry, line);
        PostMsg(g_app.engine, UM_SENDLINE, s_client, 0);
    }
    // What the link carried up to and including the carriage return of one request.
    // The engine needs this thread meanwhile (it reads the entry field), so it is served.
    std::string Request() {
        std::string seen;
        EXPECT_TRUE(WaitFor([&] {
            char buf[256];
            const long got = peer_.read(buf, sizeof buf, 5);
            if (got > 0)
                seen.append(buf, size_t(got));
            return seen.find('\r') != std::string::npos;
        }));
        return seen;
    }
    static Strings Shown() { return testkit::ShownLines(s_display); }
    static bool WaitForEvents(size_t n) {
        return WaitFor([n] { return Events().size() >= n; });
    }

    static RecordingFrame *s_host;
    static Window s_frame, s_client, s_display, s_entry, s_list;
    LiveRecordGuard live_;
    ScratchDir dir_;
    // Declared before engine_, and so destroyed after it: the buffers outlive the engine thread
    // that fills them, even if TearDown did not run to its end.
    std::vector<char> captureText_ = std::vector<char>(CAPTURE_TEXT_SIZE, 0);
    std::vector<uint8_t> dumpBytes_ = std::vector<uint8_t>(DUMP_BYTES_SIZE, 0);
    std::unique_ptr<TestEngine> engine_;
    TestServer server_;
    TestStream peer_;
};

RecordingFrame *DumpCommand::s_host = nullptr;
Window DumpCommand::s_frame = 0, DumpCommand::s_client = 0, DumpCommand::s_display = 0,
       DumpCommand::s_entry = 0, DumpCommand::s_list = 0;

// S24 takes 32 + 2 + 2 = 36 bytes, which is 24 in hex, hence the l024 in the request.
TEST_F(DumpCommand, TheRequestCarriesTheSizeAndTimer381EndsTheCaptureOnAPipe) {
    Load("struct S24 { char text[32]; short a; short b; };");
    const auto start = std::chrono::steady_clock::now();
    Send("fm 30:1000 S24");
    EXPECT_EQ(Request(), "db 30:1000 l024\r");
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_DUMP));
    ASSERT_TRUE(peer_.write("db 30:1000 l024\r\n"
                            "0030:00001000 41 42 43 00 00 00 00 00-00 00 00 00 00 00 00 00  ABC\r\n"
                            "0030:00001010 00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00  \r\n"
                            "0030:00001020 01 02 03 04                                      \r\n"
                            "##"));
    ASSERT_TRUE(WaitForEvents(1));
    // The ## prompt was written right after the request was seen, yet the result comes no sooner
    // than 2900 ms after the start. So the timer ended the capture here, not the prompt.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_EQ(Events(), Strings{"DONE 4124 1"}) << "no UM_DONE for the line itself";
    // The members are cut from the reply by offset: a lies at 32, address 1020, where 01 02 reads
    // as 0201 with the low byte first, and b at 34, address 1022, where 03 04 reads as 0403.
    EXPECT_EQ(Shown(),
              (Strings{"Structure S24:\n", "0030:00001000 text                         ABC\n",
                       "0030:00001020 a                            0201 \n",
                       "0030:00001022 b                            0403 \n"}));
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));

    // A second UM_FORMATDUMP (both ends of a capture met) is dropped.
    Clear();
    PostMsg(g_app.engine, UM_FORMATDUMP, s_client);
    // This line serves as a marker behind the extra UM_FORMATDUMP. The engine takes its messages
    // in order, so once the marker's UM_DONE is the only event, the dump message before it is
    // known to have produced nothing.
    PostMsg(g_app.engine, UM_SENDLINE, s_client, reinterpret_cast<MsgParam>("\x11"));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(Events(), Strings{"DONE 4103 0"});
    EXPECT_TRUE(Shown().empty());
}

// Without members there is no size to ask for, so the classic request carries the largest count.
// The reply here has no rows, and the result is the heading alone with a successful outcome. The
// gdb test below shows the other treatment, where such a structure sends no request.
TEST_F(DumpCommand, ADeclaredOnlyStructureAsksForL0ffffffff) {
    Load("struct D;");
    Send("fm %2000 D");
    EXPECT_EQ(Request(), "db %2000 l0ffffffff\r");
    ASSERT_TRUE(peer_.write("db %2000 l0ffffffff\r\n##"));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(Events(), Strings{"DONE 4124 1"});
    EXPECT_EQ(Shown(), Strings{"Structure D:\n"});
}

TEST_F(DumpCommand, TagsAreFoundByPrefixInListOrderAndCaseMatters) {
    Load("struct ABX { char x; };\nstruct ABCD { long d; };\nstruct ABCDE { short e; };\n");
    struct Case {
        const char *typed;
        const char *request; // empty: nothing is sent
    };
    // AB is a prefix of all three tags. The l04 is the size of ABCD's long, so ABCD comes first in
    // the list although ABX was declared before it. The other cases show that the command word may
    // be capitalized or longer than fm, that extra blanks are skipped, and that text after the tag
    // is ignored.
    for (Case c : {Case{"fm 1 AB", "db 1 l04\r"},
                   {"Fm   2   ABX  extra", "db 2 l01\r"},
                   {"fmx 3 ABCDE", "db 3 l02\r"}}) {
        SCOPED_TRACE(c.typed);
        Clear();
        Send(c.typed);
        EXPECT_EQ(Request(), c.request);
        // An echo and a prompt without rows are enough to finish the dump. Its UM_DONE is awaited
        // so that the capture is over before the next line is typed.
        ASSERT_TRUE(peer_.write(std::string(c.request) + "\r\n##"));
        ASSERT_TRUE(WaitForEvents(1));
        EXPECT_EQ(Events(), Strings{"DONE 4124 1"});
    }
    Clear();
    // In lower case this is a prefix of no tag, so the command ends with the line itself: outcome
    // 0, a message, and no capture left running.
    Send("fm 1 abcd");
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(Events(), Strings{"DONE 4103 0"});
    EXPECT_EQ(Shown(), Strings{"Unknown struct tag. Tags are case sensitive.\n"});
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));
    // Nothing went to the debugger: the next thing it receives is this.
    ASSERT_TRUE(LinkSend("#\r", 2));
    // The stream keeps its order, so a request sent by mistake would stand in front of this text
    // and break the comparison.
    EXPECT_EQ(Request(), "#\r");
}

TEST_F(DumpCommand, WithoutATagTheCurrentStructureIsDumped) {
    // With no structures parsed, refilling the list leaves it empty and nothing can be current.
    hReset();
    FillStructList();
    Send("fm 30:2000");
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(Events(), Strings{"DONE 4103 0"});
    EXPECT_EQ(Shown(), Strings{"No current structure: choose one in the struct list (Alt+S) or "
                               "name a tag after the address.\n"});
    Load("struct A { char a; };\nstruct B { short b; };\n");
    // B is the second structure and two bytes long, A only one, so l02 in the request proves that
    // the selection was used and not the first entry.
    ASSERT_TRUE(SelectItem(s_list, IDC_STRUCT_LIST, "B"));
    Clear();
    Send("fm 30:2000");
    EXPECT_EQ(Request(), "db 30:2000 l02\r");
}

TEST_F(DumpCommand, AFailedWriteReportsTheBrokenLinkAndEndsTheCapture) {
    Load("struct A { char a; };");
    // The link is closed without the engine being told and stopFlag is cleared again, so the
    // command is accepted and fails only when its request is written.
    CloseLinkForShutdown();
    g_link.stopFlag = 0;
    Send("fm 30:2000 A");
    ASSERT_TRUE(WaitForEvents(2));
    Strings events = Events(); // two threads record these
    // The order of the two records depends on the threads, so they are sorted before the
    // comparison; DONE then comes ahead of LINKBROKEN.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (Strings{"DONE 4103 0", "LINKBROKEN 4103"}));
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));
}

// Text Zelvon writes itself begins a line of its own: after the debugger's unfinished prompt,
// fm's heading and members, and the struct view's lines, in the display and in the log.
TEST_F(DumpCommand, ZelvonsOwnLinesNeverJoinAnUnfinishedPrompt) {
    Load("struct S2 { short a; };");
    const std::string log = dir_.file("out.log");
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    ASSERT_TRUE(peer_.write("##"));
    ASSERT_TRUE(WaitFor([] { return Shown() == Strings{"##"}; })) << Shown().size();
    Send("fm 30:1000 S2");
    EXPECT_EQ(Request(), "db 30:1000 l02\r");
    ASSERT_TRUE(peer_.write("db 30:1000 l02\r\n0030:00001000 34 12\r\n##"));
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(Events(), Strings{"DONE 4124 1"});
    const std::string member = "0030:00001000 a                            1234 \n";
    EXPECT_EQ(Shown(), (Strings{"##\n", "Structure S2:\n", member}));
    // The debugger's prompt shown again after fm, then the struct view.
    ASSERT_TRUE(peer_.write("\r\n##"));
    ASSERT_TRUE(WaitFor([] { return Shown().size() == 5; })) << Shown().size();
    PressItem(s_list, IDC_STRUCT_VIEW);
    Strings shown = Shown();
    ASSERT_GE(shown.size(), 6u);
    EXPECT_EQ(shown[4], "##\n");
    EXPECT_EQ(shown[5], "Structure tag:S2\n");
    // A line of Zelvon's that ended the line: the next needs no break.
    ShowLine("one more\n", LogFormat::AsIs);
    EXPECT_EQ(Shown().back(), "one more\n");
    LogClose();
    const std::string logged = ReadFile(log);
    const std::string fm = "##\nStructure S2:\n" + member + "\n";
    EXPECT_EQ(logged.substr(0, fm.size()), fm);
    EXPECT_NE(logged.find("\n##\nStructure tag:S2\n"), std::string::npos) << logged;
    EXPECT_EQ(logged.substr(logged.size() - 9), "one more\n");
}

// Lines of the formatter go where the capture mode says; shown lines always to the display.
TEST_F(DumpCommand, EmittedLinesFollowTheCaptureMode) {
    const std::string log = dir_.file("out.log");
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    g_link.captureMode = CAPTURE_MACRO;
    // EmitLine looks at captureMode at the time of the call: a macro capture queues the line, a
    // dump capture drops it, and without a capture it goes to the display and the log.
    EmitLine("to the macro\n", LogFormat::NewLine);
    g_link.captureMode = CAPTURE_DUMP;
    EmitLine("dropped\n", LogFormat::NewLine);
    ShowLine("shown anyway\n", LogFormat::AsIs);
    g_link.captureMode = CAPTURE_NONE;
    EmitLine("shown and logged twice\n", LogFormat::NewLine);
    // Closed before the file is read, so that everything written has reached it.
    LogClose();
    EXPECT_EQ(Shown(), (Strings{"shown anyway\n", "shown and logged twice\n"}));
    // LogFormat::NewLine adds a line end in the log only: the last line ends in two there, but in
    // one on the display, and the queued macro line is unchanged as well.
    EXPECT_EQ(ReadFile(log), "shown anyway\nshown and logged twice\n\n");
    // Fatal, because the next check follows the pointer.
    ASSERT_NE(g_link.captureQueue.head, nullptr);
    EXPECT_STREQ(g_link.captureQueue.head->text, "to the macro\n");
    EXPECT_EQ(g_link.captureQueue.count, 1u);
}

// In gdb's dialect: the lines sent once per connection, their answer dropped, then the
// request; a parsed structure shown only from members whose bytes all arrived.
TEST_F(DumpCommand, InADialectTheOnceLinesGoFirstAndMembersNeedAllTheirBytes) {
    g_preferences.dumpDialect = DIALECT_GDB;
    Load("struct S24 { char text[32]; short a; short b; };\nstruct D;");
    Send("fm 0x601000 S24");
    std::string seen;
    // Waits for a given text instead of the first carriage return, since the two lines sent once
    // each end in one. What was read stays in seen between calls, so it must be cleared before
    // waiting for the next request.
    const auto read_until = [&](const std::string &text) {
        return WaitFor([&] {
            char buf[256];
            const long got = peer_.read(buf, sizeof buf, 5);
            if (got > 0)
                seen.append(buf, size_t(got));
            return seen.find(text) != std::string::npos;
        });
    };
    ASSERT_TRUE(read_until("set style enabled off\r"));
    EXPECT_EQ(seen, "set pagination off\rset style enabled off\r") << "in one write, first";
    ASSERT_TRUE(peer_.write("set pagination off\r\n(gdb) set style enabled off\r\n(gdb) "));
    // Timer 381 ends that capture; the request follows, and no UM_DONE came meanwhile.
    seen.clear();
    ASSERT_TRUE(read_until("\r"));
    // The size is written in decimal here, 36 for the same structure that gave l024 in the classic
    // dialect.
    EXPECT_EQ(seen, "x/36xb 0x601000\r");
    EXPECT_TRUE(Events().empty());
    // 34 bytes: b (at 34) lacks both of its bytes, a has both.
    ASSERT_TRUE(peer_.write("x/36xb 0x601000\r\n"
                            "0x601000 <g>:\t0x41\t0x42\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\r\n"
                            "0x601008 <g+8>:\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\r\n"
                            "0x601010 <g+16>:\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\r\n"
                            "0x601018 <g+24>:\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\t0x00\r\n"
                            "0x601020 <g+32>:\t0x01\t0x02\r\n(gdb) "));
    ASSERT_TRUE(WaitForEvents(1));
    // Four rows of eight bytes and one of two make 34 of the 36 requested. The dump is still
    // formatted, but with outcome 0, and the message stands after the members that could be shown.
    EXPECT_EQ(Events(), Strings{"DONE 4124 0"});
    EXPECT_EQ(Shown(),
              (Strings{"Structure S24:\n", "0000:00601000 text                         AB\n",
                       "0000:00601020 a                            0201 \n",
                       "Addressing error 2. Increase COM Special Timeout on the heuristics "
                       "dialog.\n"}));
    // The same connection: no lines first this time. A declared-only structure asks nothing.
    Clear();
    Send("fm 0x601000 D");
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(Events(), Strings{"DONE 4103 0"});
    EXPECT_EQ(Shown(), Strings{"Structure D has no bytes to dump.\n"});
    Clear();
    Send("fm 0x601000 S24");
    // Request returns all that was sent, so an exact match also proves that the two setup lines
    // were not repeated.
    EXPECT_EQ(Request(), "x/36xb 0x601000\r");
}

} // namespace
