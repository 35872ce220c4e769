// UM_OPENLINK, the line programming and the receive thread against real devices and the simulator.
#include "app/engine_requests.h"
#include "link/link_session.h"

#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "link_test_support.h"
#include "settings/user_profile.h"

#include <set>

using namespace linktest;
using namespace std::string_literals;

namespace {

// Opens links on pseudo-terminals, sockets and a simulator child process, then checks both ends:
// the settings and bytes at the far end, and the messages, shown text and link state on this side.
// Most tests open through the fixture's OpenLink, which serves the engine's request and reads its
// reply. From then on a receive thread carries incoming bytes to recording windows, so results are
// waited for instead of read at once. The link state is global: a test that closes and opens again
// within its body first has to put the stop flag and the end event back.
const std::string kSimulator = ZELVON_BINARY_DIR "/tools/zelvon-sim/zelvon-sim";

bool IsRoot() {
    return CurrentUserId() == 0;
}

// The settings stty prints, one item each: flags ("-icanon") and "name = value" pairs.
std::set<std::string> SttyWords(const std::string &out) {
    std::set<std::string> words;
    std::string item;
    auto flush = [&] {
        // Separators often come in a row, such as a semicolon followed by a space, so an empty
        // item is passed over instead of being stored.
        if (!item.empty())
            words.insert(item);
        item.clear();
    };
    for (size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        bool inPair = (i + 1 < out.size() && out[i + 1] == '=') || (i > 0 && out[i - 1] == '=');
        if (c == ';' || c == '\n')
            flush();
        else if (c == ' ' && !inPair && item.rfind("speed", 0) != 0)
            flush();
        else if (!(c == ' ' && item.empty()))
            item += c;
    }
    flush();
    return words;
}

// True once `text` ends in the prompt and holds at least `prompts` of them.
bool EndsWithPrompt(const std::string &text, size_t prompts) {
    size_t n = 0;
    // The search goes on two characters after each match, so prompts never overlap: "####" counts
    // as two and "###" as one.
    for (size_t at = text.find("##"); at != std::string::npos; at = text.find("##", at + 2))
        ++n;
    return n >= prompts && text.size() >= 2 && text.compare(text.size() - 2, 2, "##") == 0;
}

} // namespace

class OpenLinkRequest : public LinkFixture {};

TEST_F(OpenLinkRequest, SerialLineIsProgrammedFromTheSettings) {
    // A pseudo-terminal always reports cs8 without parity generation, but keeps the parity
    // sense, so odd parity shows that the parity setting reaches the line.
    struct Case {
        int32_t baud, parity, comTimeout;
        int vtime;
        bool odd;
    };
    // vtime is comTimeout divided by ten and held within 1 to 255: 30 gives 3, 0 is raised to 1,
    // and 4000 would give 400 but stops at 255. Of the parity values used here, only 1 gives odd
    // parity.
    const Case cases[] = {
        {9600, 0, 10, 1, false},    {19200, 0, 30, 3, false}, {115200, 0, 10, 1, false},
        {230400, 1, 100, 10, true}, {57600, 2, 0, 1, false},  {38400, 0, 4000, 255, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.baud);
        TestPty pty;
        ASSERT_TRUE(pty.open());
        g_profile.baudRate = c.baud;
        g_profile.parity = c.parity;
        g_profile.comTimeout = c.comTimeout;
        ASSERT_TRUE(OpenLink(pty.slavePath()));
        EXPECT_EQ(g_link.port.kind(), LINK_SERIAL);
        EXPECT_TRUE(g_link.receiveThread.running());
        LineSettingsView v;
        ASSERT_TRUE(pty.settings(&v));
        EXPECT_TRUE(v.raw);
        EXPECT_EQ(v.bitRate, uint32_t(c.baud));
        EXPECT_EQ(v.dataBits, 8);
        EXPECT_FALSE(v.parity);
        EXPECT_EQ(v.parityOdd, c.odd);
        EXPECT_FALSE(v.twoStopBits);
        EXPECT_FALSE(v.softwareFlow);
        EXPECT_FALSE(v.hardwareFlow);
        // With a minimum of zero and a timer, a read on a quiet line comes back empty once the
        // time is up, instead of blocking until a byte arrives. The receive thread relies on such
        // empty reads to notice that the line has gone quiet.
        EXPECT_EQ(v.vmin, 0);
        EXPECT_EQ(v.vtime, c.vtime);
        EXPECT_EQ(g_link.port.controlBlock().writeTimeout, 100);
        // The masks leave some bits out of the comparison: 0x7B ignores 0x80 and 0x04, 0xDF in the
        // next check ignores 0x20, and 0x07 after that looks at the low three bits only. The bits
        // under the mask must match exactly, clear ones included.
        EXPECT_EQ(g_link.port.controlBlock().handshakeFlags & 0x7B, 0x01);
        EXPECT_EQ(g_link.port.controlBlock().flowFlags & 0xDF, 0x40);
        EXPECT_EQ(g_link.port.controlBlock().timeoutFlags & 0x07, 0x02);
        // A shutdown close leaves the stop flag at 1 and the end event posted. Both are put back
        // to the fixture's starting state, so the next case opens as a first open would.
        CloseLinkForShutdown();
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
    }
}

TEST_F(OpenLinkRequest, CaptureModesSetTheReadTimeOut) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    // The two time-outs differ so that the line shows which one is in force: 10 gives a vtime of 1
    // in normal mode, and 50 gives 5 in either capture mode.
    g_profile.comTimeout = 10;
    g_profile.comSpecialTimeout = 50;
    ASSERT_TRUE(OpenLink(pty.slavePath()));
    struct Case {
        uint32_t mode;
        int vtime;
    };
    // Normal mode follows each capture mode, so the way back to the short time-out is checked as
    // well as the way into the long one.
    const Case cases[] = {
        {CAPTURE_DUMP, 5}, {CAPTURE_NONE, 1}, {CAPTURE_MACRO, 5}, {CAPTURE_NONE, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(SetCaptureMode(c.mode), 1u);
        EXPECT_EQ(g_link.captureMode.load(), c.mode);
        LineSettingsView v;
        ASSERT_TRUE(pty.settings(&v));
        EXPECT_EQ(v.vtime, c.vtime);
        EXPECT_TRUE(v.raw) << "rewriting the block keeps the line raw";
        EXPECT_EQ(v.dataBits, 8);
    }
}

// A socket link has no line settings to rewrite, yet the call still has to report success and
// store the mode, because the receive thread routes its text by that mode.
TEST_F(OpenLinkRequest, OnAPipeCaptureModeChangesOnlyTheMode) {
    TestServer server;
    ASSERT_TRUE(server.listenUnix(dir + "/s"));
    ASSERT_TRUE(OpenLink(dir + "/s"));
    EXPECT_EQ(g_link.port.kind(), LINK_PIPE);
    EXPECT_EQ(SetCaptureMode(CAPTURE_DUMP), 1u);
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_DUMP));
    EXPECT_EQ(SetCaptureMode(CAPTURE_NONE), 1u);
}

TEST_F(OpenLinkRequest, FailureAlertsAndStartsNoThread) {
    SetPortName(dir + "/no-such-port");
    // The request is served directly, not through the OpenLink helper, because the reply itself is
    // under test: mp1 names the request and mp2 is 0 for failure, where the helper looks for 1.
    ServeRequest(UM_OPENLINK, requester, 0);
    ASSERT_TRUE(WaitFor([&] { return requester.count(UM_DONE) == 1; }));
    const Posted done = requester.posted().back();
    EXPECT_EQ(done.mp1, MsgParam(UM_OPENLINK));
    EXPECT_EQ(done.mp2, 0u);
    // A failed open is reported twice: the requester gets its reply, and the engine window gets a
    // separate message that names the failed request.
    ASSERT_TRUE(WaitFor([&] { return engine.count(UM_OPENFAILED) == 1; }));
    EXPECT_EQ(engine.posted().back().mp1, MsgParam(UM_OPENLINK));
    EXPECT_FALSE(g_link.receiveThread.valid());
    EXPECT_EQ(g_link.port.handle(), 0u);
    EXPECT_FALSE(LinkSend("r\r", 2));
    // The reason for the alert's next line, taken once.
    EXPECT_EQ(TakeOpenFailureReason(), "No such file or directory");
    EXPECT_EQ(TakeOpenFailureReason(), "");
}

TEST_F(OpenLinkRequest, APortInUseFailsToOpen) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    LinkKind kind;
    // This second handle bypasses the session and keeps the port busy, so the open below fails
    // although the device exists.
    LinkHandle other = LinkOpen(pty.slavePath().c_str(), &kind);
    ASSERT_NE(other, 0u);
    EXPECT_FALSE(OpenLink(pty.slavePath()));
    EXPECT_EQ(engine.count(UM_OPENFAILED), 1u);
    LinkClose(other);
    // A reason not taken before a later open that works is not shown for it.
    EXPECT_TRUE(OpenLink(pty.slavePath()));
    EXPECT_EQ(TakeOpenFailureReason(), "");
}

TEST_F(OpenLinkRequest, TheReasonSaysWhyThePortDidNotOpen) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    LinkKind kind;
    LinkHandle other = LinkOpen(pty.slavePath().c_str(), &kind);
    ASSERT_NE(other, 0u);
    struct Case {
        std::string name, reason;
    };
    // The first case depends on `other` staying open through the whole loop. COM names count from
    // one and the ttyS devices from zero, so COM99 becomes /dev/ttyS98, and the reason names the
    // device that was really tried.
    const Case cases[] = {
        {pty.slavePath(), "Device or resource busy (another program has it open)"},
        {dir + "/no-such-port", "No such file or directory"},
        {"COM99", "/dev/ttyS98: No such file or directory"},
        {"\\PIPE\\nobody-serves-this", "No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(OpenLink(c.name));
        const std::string why = TakeOpenFailureReason();
        // The expected text is looked for anywhere in the reason, so the message may carry more
        // around it.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    LinkClose(other);
}

TEST_F(OpenLinkRequest, ReopeningEndsTheOldThreadAndReadsTheNewLink) {
    TestPty first, second;
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());
    ASSERT_TRUE(OpenLink(first.slavePath()));
    LinkHandle old = g_link.port.handle();
    ASSERT_TRUE(first.write("from first\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "from first\n"; }));

    ASSERT_TRUE(OpenLink(second.slavePath()));
    // The new handle must have a value of its own. If the old value were used again, the write
    // through `old` below would go to the second port instead of failing.
    EXPECT_NE(g_link.port.handle(), old);
    // Ending a thread for shutdown leaves the stop flag set and the end event posted. After a
    // reopen neither may remain, because the new thread is running and has not ended.
    EXPECT_EQ(g_link.stopFlag.load(), 0u);
    EXPECT_FALSE(g_link.receiveEnded.posted());
    ASSERT_TRUE(WaitFor([&] { return client.count(UM_RECEIVEENDED) == 1; }));
    EXPECT_FALSE(LinkWrite(old, "x", 1)) << "the old handle is closed";
    // The first port is free again and only the new one is read.
    LinkKind kind;
    // Ports are opened exclusively, so this open succeeds only if the session has really let go of
    // the first device.
    LinkHandle probe = LinkOpen(first.slavePath().c_str(), &kind);
    EXPECT_NE(probe, 0u);
    LinkClose(probe);
    ASSERT_TRUE(second.write("from second\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "from first\nfrom second\n"; }));
    EXPECT_TRUE(LinkSend("r\r", 2));
    EXPECT_EQ(second.readSome(2, 10000), "r\r");
}

// OK in the Parameters dialog reopens the same port with the new settings.
TEST_F(OpenLinkRequest, TheSamePortReopensWithNewSettings) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    // Nothing closes the link between rounds. Each open has to close the previous link itself
    // before it can take the same exclusive port again.
    for (int32_t baud : {9600, 19200, 115200}) {
        SCOPED_TRACE(baud);
        g_profile.baudRate = baud;
        ASSERT_TRUE(OpenLink(pty.slavePath())) << "the port is free again after its close";
        LineSettingsView v;
        ASSERT_TRUE(pty.settings(&v));
        EXPECT_EQ(v.bitRate, uint32_t(baud));
        ASSERT_TRUE(pty.write("up\n"));
        ASSERT_TRUE(WaitFor([&] { return shownSize() >= 3; }));
        EXPECT_EQ(shown(), "up\n");
        // The wait above counts the bytes shown, so the display has to start empty in each round
        // or the last round's three bytes would satisfy it.
        display.clear();
    }
}

TEST_F(OpenLinkRequest, ShutdownCloseEndsTheThreadAndKeepsTheStopFlag) {
    TestServer server;
    ASSERT_TRUE(server.listenTcp());
    ASSERT_TRUE(OpenLink("tcp:127.0.0.1:" + std::to_string(server.port())));
    // The connection is accepted before the close, so that there is a peer to see the link end.
    TestStream peer = server.accept(10000);
    ASSERT_TRUE(peer.valid());
    CloseLinkForShutdown(); // the thread is blocked in a read that has no time-out
    EXPECT_TRUE(g_link.receiveEnded.posted());
    EXPECT_EQ(g_link.stopFlag.load(), 1u);
    EXPECT_FALSE(g_link.receiveThread.valid());
    EXPECT_EQ(g_link.port.handle(), 0u);
    EXPECT_FALSE(LinkSend("x", 1));
    char b[8];
    EXPECT_EQ(peer.read(b, sizeof b, 10000), -1) << "the peer sees the close";
}

// The far end goes away in each of its ways: the thread ends quietly and writes then fail.
TEST_F(OpenLinkRequest, BrokenLinkEndsTheThreadAndLinkSendFails) {
    // The first word of each entry picks the transport, and the rest only describes the case in
    // the trace.
    for (const char *what : {"pty hang-up", "unix peer closes mid-line", "tcp peer closes"}) {
        SCOPED_TRACE(what);
        std::string kind = what;
        TestPty pty;
        TestServer server;
        TestStream peer;
        std::string name;
        if (kind.rfind("pty", 0) == 0) {
            ASSERT_TRUE(pty.open());
            name = pty.slavePath();
        } else if (kind.rfind("unix", 0) == 0) {
            ASSERT_TRUE(server.listenUnix(dir + "/s"));
            name = dir + "/s";
        } else {
            ASSERT_TRUE(server.listenTcp());
            name = "tcp:127.0.0.1:" + std::to_string(server.port());
        }
        display.clear();
        // The thread of the case before has already reported its end. Clearing the client ahead of
        // the open makes the count of 1 below belong to this case alone.
        client.clear();
        ASSERT_TRUE(OpenLink(name));
        if (!pty.valid())
            peer = server.accept(10000);
        // Only the first case opens the pseudo-terminal, so its validity tells which object is the
        // far end, and the steps below are the same for all three transports.
        TestStream &end = pty.valid() ? static_cast<TestStream &>(pty) : peer;
        // The text has no line feed, so the link breaks in the middle of a line. Waiting for it to
        // be shown first proves that the thread was reading before the far end went away.
        ASSERT_TRUE(end.write("half a li"));
        ASSERT_TRUE(WaitFor([&] { return shown() == "half a li"; }));
        end.close();
        ASSERT_TRUE(WaitFor([&] { return client.count(UM_RECEIVEENDED) == 1; }));
        EXPECT_TRUE(g_link.receiveEnded.posted());
        EXPECT_TRUE(g_link.receiveThread.valid()) << "its id stays until the next open";
        EXPECT_FALSE(LinkSend("r\r", 2));
    }
}

TEST_F(OpenLinkRequest, SocketServerThatRestartsIsReachedByTheNextOpen) {
    std::string path = dir + "/dbg";
    auto server = std::make_unique<TestServer>();
    ASSERT_TRUE(server->listenUnix(path));
    ASSERT_TRUE(OpenLink(path));
    TestStream peer = server->accept(10000);
    // Both the listener and the accepted connection have to go: closing the connection ends the
    // receive thread, and without the listener the next open has nothing to connect to.
    server.reset();
    peer.close();
    ASSERT_TRUE(WaitFor([&] { return client.count(UM_RECEIVEENDED) == 1; }));
    EXPECT_FALSE(LinkSend("r\r", 2));
    EXPECT_FALSE(OpenLink(path)) << "nobody listens while the server is down";

    server = std::make_unique<TestServer>();
    ASSERT_TRUE(server->listenUnix(path));
    ASSERT_TRUE(OpenLink(path));
    peer = server->accept(10000);
    ASSERT_TRUE(peer.valid());
    EXPECT_TRUE(LinkSend("r\r", 2));
    EXPECT_EQ(peer.readSome(2, 10000), "r\r");
    ASSERT_TRUE(peer.write("back\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "back\n"; }));
}

// With escape sequences shown as received, as the raw choice of the preferences gives them.
TEST_F(OpenLinkRequest, GarbageBytesPassThroughUntouched) {
    g_preferences.escapeSequences = ESCAPES_RAW;
    g_preferences.carriageReturn = CR_DROP; // the garbage's returns go, as they always went
    TestPty pty;
    ASSERT_TRUE(pty.open());
    std::string log = dir + "/g.log";
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    ASSERT_TRUE(OpenLink(pty.slavePath()));
    std::string garbage;
    // 131 is odd, so any 256 consecutive values of i give each byte value exactly once, and 4096
    // steps give each one 16 times. For example, i = 2 gives 269, which is 13 after the mask: a
    // carriage return, which has to disappear.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 131 + 7) & 0xFF);
    garbage += "\x1b[2J\x1b[31m\b\b\xff\xfe\x1b]0;title\x07\r\n"s;
    std::string expect;
    for (char ch : garbage)
        if (ch != '\0' && ch != '\r')
            expect += ch;
    ASSERT_TRUE(pty.write(garbage));
    ASSERT_TRUE(WaitFor([&] { return shownSize() >= expect.size(); }));
    EXPECT_EQ(shown(), expect);
    for (auto &piece : display.record().pieces) {
        // A line feed may only be the last byte of a piece. A piece without one is also allowed,
        // since a read can end in the middle of a line.
        size_t lf = piece.find('\n');
        EXPECT_TRUE(lf == std::string::npos || lf + 1 == piece.size()) << "one line per piece";
    }
    // The thread is ended before the log is closed, so nothing can still be writing when the file
    // is compared.
    CloseLinkForShutdown();
    LogClose();
    EXPECT_EQ(ReadFile(log), expect);
}

TEST_F(OpenLinkRequest, AMegabyteLineWithoutLineFeedAndFullReads) {
    TestServer server;
    ASSERT_TRUE(server.listenUnix(dir + "/s"));
    g_profile.bufferLength = MAX_READ_LENGTH;
    ASSERT_TRUE(OpenLink(dir + "/s"));
    TestStream peer = server.accept(10000);
    std::string line(1 << 20, 'm');
    // The peer writes from its own thread: the receive thread waits for the display (this
    // thread) once a few reads are in flight, as it would for a real debugger.
    bool written = false;
    std::thread writer([&] { written = peer.write(line); });
    bool all = WaitFor([&] { return shownSize() == line.size(); });
    // The join comes before the assertions. A failing ASSERT returns from the test, and destroying
    // a thread that is still joinable would end the whole program.
    writer.join();
    ASSERT_TRUE(written);
    ASSERT_TRUE(all);
    EXPECT_EQ(shown(), line);
    size_t largest = 0;
    for (auto &p : display.record().pieces)
        largest = std::max(largest, p.size());
    EXPECT_LE(largest, size_t(MAX_READ_LENGTH));
    // The line has no line feed to split it, so a piece is as long as its read allows, and one of
    // the maximum length shows that the configured length is really used.
    EXPECT_EQ(largest, size_t(MAX_READ_LENGTH)) << "a busy stream fills whole reads";
}

// The simulator on a pseudo-terminal, as a user would run it.
class Simulator : public LinkFixture {
  protected:
    void SetUp() override {
        LinkFixture::SetUp();
        record = dir + "/sent.bin";
        ASSERT_TRUE(sim.start({kSimulator, "--pty", "--record", record}));
        // The first line the simulator prints is the path of the device to open, so waiting for it
        // also keeps the tests from opening too early.
        ASSERT_TRUE(sim.readLine(&slave, 10000));
        ASSERT_EQ(slave.rfind("/dev/", 0), 0u) << slave;
    }
    TestChild sim;
    std::string slave, record;
};

TEST_F(Simulator, ReceivesExactlyWhatWasTypedAndAnswers) {
    ASSERT_TRUE(OpenLink(slave));
    ASSERT_TRUE(LinkSend("r\r", 2));
    ASSERT_TRUE(WaitFor([&] { return shown().find("eip=") != std::string::npos; }));
    // The record is written by another process and may lag behind the answer, so it is polled. The
    // exact comparison also shows that opening the link sent no bytes of its own.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(record) == "r\r"; }));
    EXPECT_EQ(shown().find('\r'), std::string::npos);
}

TEST_F(Simulator, SttySeesTheProgrammedLine) {
    if (!IsRoot())
        GTEST_SKIP()
            << "zelvon-skip: the port is opened exclusively; only root may open it beside us";
    g_profile.baudRate = 115200;
    g_profile.comTimeout = 30;
    g_profile.comSpecialTimeout = 70;
    ASSERT_TRUE(OpenLink(slave));
    std::string out;
    // A separate program reads the settings back, so this check does not depend on the test kit's
    // own view of the line. The values follow the division by ten: 30 gives "time = 3", and 70
    // gives "time = 7" during a capture.
    ASSERT_EQ(RunAndCapture({"stty", "-F", slave, "-a"}, &out), 0) << out;
    std::set<std::string> words = SttyWords(out);
    for (const char *want :
         {"speed 115200 baud", "min = 0", "time = 3", "cs8", "-parenb", "-cstopb", "-icanon",
          "-echo", "-isig", "-iexten", "-opost", "-icrnl", "-inlcr", "-igncr", "-istrip", "-ixon",
          "-ixoff", "-crtscts", "clocal"}) {
        SCOPED_TRACE(want);
        EXPECT_TRUE(words.count(want)) << out;
    }
    SetCaptureMode(CAPTURE_DUMP);
    out.clear();
    ASSERT_EQ(RunAndCapture({"stty", "-F", slave, "-a"}, &out), 0) << out;
    EXPECT_TRUE(SttyWords(out).count("time = 7")) << out;
    SetCaptureMode(CAPTURE_NONE);
    out.clear();
    ASSERT_EQ(RunAndCapture({"stty", "-F", slave, "-a"}, &out), 0) << out;
    EXPECT_TRUE(SttyWords(out).count("time = 3")) << out;
}

TEST_F(Simulator, DumpReplyIsCapturedNotShown) {
    ASSERT_TRUE(OpenLink(slave));
    // The greeting has to be taken off the line before capture starts, or its prompt would land in
    // the dump buffer ahead of the echo.
    ASSERT_TRUE(WaitFor([&] { return shown() == "##"; })); // the greeting
    display.clear();
    SetCaptureMode(CAPTURE_DUMP);
    // The buffer is emptied before the request goes out, while the simulator has nothing to say,
    // so the captured text starts at offset zero.
    g_link.captureFill = 0;
    std::fill(captureText.begin(), captureText.end(), 0);
    // The length is hexadecimal: 24 is 36 bytes, which makes two full rows of 16 and a last row of
    // 4.
    const char request[] = "db 30:1000 l024\r";
    ASSERT_TRUE(LinkSend(request, sizeof request - 1));
    ASSERT_TRUE(WaitFor([&] { return engine.count(UM_FORMATDUMP) == 1; }));
    // The message is posted when the capture is over, so the fill count no longer changes and
    // gives the exact length of the text.
    std::string text(g_link.captureText, g_link.captureFill);
    EXPECT_EQ(text,
              "db 30:1000 l024\n"
              "0030:00001000 5a 65 6c 76 6f 6e 20 73-69 6d 75 6c 61 74 65 64  Zelvon simulated\n"
              "0030:00001010 20 6b 65 72 6e 65 6c 20-6d 65 6d 6f 72 79 2e 20   kernel memory. \n"
              "0030:00001020 54 68 65 20                                      The \n"
              "##");
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));
}

TEST_F(Simulator, KilledSimulatorHangsUpTheLink) {
    ASSERT_TRUE(OpenLink(slave));
    sim.terminate();
    ASSERT_TRUE(WaitFor([&] { return client.count(UM_RECEIVEENDED) == 1; }));
    EXPECT_FALSE(LinkSend("r\r", 2));
}

// The simulator on its stream kinds: each accepts a new client after the last one left.
TEST_F(LinkFixture, SimulatorServesEveryStreamKindAndTakesANewClient) {
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    struct Case {
        std::vector<std::string> args;
        std::string linkName; // empty: the line the simulator announces
    };
    // Port 0 lets the system choose a free TCP port, so that link name can only come from the
    // simulator's announcement. The pipe is opened by the name it was given instead.
    const Case cases[] = {
        {{"--socket", dir + "/sim.sock"}, ""},
        {{"--pipe", "SIMPIPE"}, "\\PIPE\\SIMPIPE"},
        {{"--tcp", "0", "--slow", "20"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        TestChild sim;
        std::vector<std::string> argv = {kSimulator};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(sim.start(argv));
        std::string announced;
        ASSERT_TRUE(sim.readLine(&announced, 10000));
        std::string name = c.linkName.empty() ? announced : c.linkName;
        // The same simulator process serves both rounds. The second client must get a fresh
        // greeting and the same answer, with nothing left over from the first.
        for (int client = 0; client < 2; ++client) {
            SCOPED_TRACE(client);
            display.clear();
            ASSERT_TRUE(OpenLink(name));
            EXPECT_EQ(g_link.port.kind(), LINK_PIPE);
            ASSERT_TRUE(WaitFor([&] { return shown() == "##"; }));
            const char cmd[] = "db %1000 l20\r";
            ASSERT_TRUE(LinkSend(cmd, sizeof cmd - 1));
            // The greeting is the first prompt, so the answer is complete only when a second one
            // ends the text. The length of 20 is hexadecimal, 32 bytes, hence two rows.
            ASSERT_TRUE(WaitFor([&] { return EndsWithPrompt(shown(), 2); }));
            EXPECT_EQ(shown(), "##db %1000 l20\n"
                               "%00001000 5a 65 6c 76 6f 6e 20 73-69 6d 75 6c 61 74 65 64  Zelvon "
                               "simulated\n"
                               "%00001010 20 6b 65 72 6e 65 6c 20-6d 65 6d 6f 72 79 2e 20   kernel "
                               "memory. \n"
                               "##");
            CloseLinkForShutdown(); // the simulator sees its client leave
            g_link.stopFlag = 0;
            g_link.receiveEnded.reset();
        }
    }
}

TEST_F(Simulator, BreakInStopsAFloodAndXoffHoldsOutput) {
    ASSERT_TRUE(OpenLink(slave));
    ASSERT_TRUE(WaitFor([&] { return shown() == "##"; }));
    const char flood[] = "flood 100000000\r";
    ASSERT_TRUE(LinkSend(flood, sizeof flood - 1));
    // Waiting for a line well into the flood makes sure that the break arrives while output is
    // streaming, not before it has begun.
    ASSERT_TRUE(WaitFor([&] { return shown().find("00000100 flood") != std::string::npos; }));
    ASSERT_TRUE(LinkSend("\x03", 1));
    ASSERT_TRUE(WaitFor([&] { return shown().find("Break-in") != std::string::npos; }));
    ASSERT_TRUE(WaitFor([&] { return EndsWithPrompt(shown(), 2); }));

    // Output held by XOFF: whatever time passes, the answer only comes after XON.
    display.clear();
    // Six bytes: XOFF, the four letters and the carriage return. The escape stops at 13 because h
    // is not a hexadecimal digit; a command starting with a to f would be swallowed into it.
    // Sending all in one call puts XOFF ahead of the command.
    ASSERT_TRUE(LinkSend("\x13help\r", 6));
    SleepMs(300);
    // The display is served by this thread, so text that did get through would stay unseen during
    // the sleep. Handling the waiting messages first gives the check below something to catch.
    ProcessEvents(0);
    EXPECT_EQ(shown().find("this list"), std::string::npos);
    ASSERT_TRUE(LinkSend("\x11", 1));
    ASSERT_TRUE(WaitFor([&] { return shown().find("this list") != std::string::npos; }));
}
