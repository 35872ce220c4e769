// queue, push, queued() and getline with the real Regina library against the simulator and
// against scripted peers, over a pseudo-terminal and over a Unix socket: what reaches the
// debugger, when the instruction returns, and which lines the macro reads back.
#include "macro_fixture.h"

#include "macro/macro_handlers.h"

#include <atomic>
#include <thread>

using namespace macrotest;

namespace {

// The simulator's answer to r, as the capture queue holds it (no carriage returns).
const std::vector<std::string> kRegisters = {
    "eax=00000000 ebx=0000fd2e ecx=00000010 edx=fff01234 esi=00001000 edi=00041000",
    "eip=fff0a2c4 esp=00003fd0 ebp=00003ff8 iopl=0 -- -- -- nv up ei pl nz na po nc",
    "cs=0158 ss=0160 ds=0160 es=0160 fs=0000 gs=0000  cr2=00000000 cr3=00001000",
};

// Sends one command and says every line of its answer, each after "> ".
const char kCollect[] = "queue strip(arg(1))\n"
                        "do forever\n"
                        "  line = getline()\n"
                        "  if line == '' then leave\n"
                        "  say '>' line\n"
                        "end\n";

std::string said_lines(const std::vector<std::string> &lines) {
    std::string out;
    for (auto &l : lines)
        out += "> " + l + "\n";
    return out;
}

const Peer kSimulators[] = {{Peer::SimPty, "pty"}, {Peer::SimSocket, "socket"}};
const Peer kScripts[] = {{Peer::ScriptPty, "pty"}, {Peer::ScriptSocket, "socket"}};

class WithSimulator : public MacroFixture, public ::testing::WithParamInterface<Peer> {
  protected:
    void SetUp() override {
        MacroFixture::SetUp();
        Connect(GetParam().kind);
    }
};

std::string peer_name(const ::testing::TestParamInfo<Peer> &info) {
    return info.param.name;
}

TEST_P(WithSimulator, QueueSendsTheCommandAndTheMacroReadsItsAnswer) {
    Macro("collect.cmd", kCollect);
    EXPECT_EQ(Type("*collect r"), kRan);
    std::vector<std::string> expected = {"r"};
    expected.insert(expected.end(), kRegisters.begin(), kRegisters.end());
    EXPECT_EQ(Rec().said, said_lines(expected));
    // The command with its carriage return, then the one after the run.
    ExpectReceived("r\r\r");
    // Nothing captured for the macro was shown as debugger output.
    EXPECT_EQ(Rec().shown.find("eax="), std::string::npos) << Rec().shown;
}

TEST_P(WithSimulator, ThreeCommandsGiveAllTheirLinesInOrder) {
    Macro("three.cmd", "call run 'r'\n"
                       "call run 'db 30:1000 l20'\n"
                       "call run 'help'\n"
                       "exit\n"
                       "run: procedure\n"
                       "  queue arg(1)\n"
                       "  do while queued() > 0\n"
                       "    say '>' getline()\n"
                       "  end\n"
                       "  return\n");
    EXPECT_EQ(Type("*three"), kRan);
    // Each echoed command line begins with the prompt left over from the answer before it.
    std::vector<std::string> expected = {"r"};
    expected.insert(expected.end(), kRegisters.begin(), kRegisters.end());
    expected.insert(
        expected.end(),
        {"##db 30:1000 l20",
         "0030:00001000 5a 65 6c 76 6f 6e 20 73-69 6d 75 6c 61 74 65 64  Zelvon simulated",
         "0030:00001010 20 6b 65 72 6e 65 6c 20-6d 65 6d 6f 72 79 2e 20   kernel memory.", "##help",
         "db ADDR [lLEN]  dump memory (ADDR: SEL:OFF, %LINEAR or OFF; LEN hex)",
         "r               show the registers", "flood N         print N numbered lines",
         "help            this list", "Ctrl-C breaks in; XOFF and XON pause and resume output."});
    EXPECT_EQ(Rec().said, said_lines(expected));
    ExpectReceived("r\rdb 30:1000 l20\rhelp\r\r");
}

TEST_P(WithSimulator, QueueTextsEmptyWithBreakAndPush) {
    Macro("texts.cmd", "queue ''\n"
                       "say 'after empty' queued()\n"
                       "queue 'r' || '03'x\n"
                       "push 'help'\n"
                       "say 'queued' queued()\n");
    EXPECT_EQ(Type("*texts"), kRan);
    // The empty text sent nothing; the one with 0x03 went without a carriage return, and
    // the simulator's break-in threw away the r typed before it.
    ExpectReceived("r\x03help\r\r");
    EXPECT_EQ(Rec().said.rfind("after empty 0\n", 0), 0u) << Rec().said;
    EXPECT_NE(Rec().said.find("queued "), std::string::npos) << Rec().said;
}

TEST_P(WithSimulator, QueuedCountsTheLinesNotYetRead) {
    Macro("count.cmd", "queue 'r'\n"
                       "say queued()\n"
                       "first = getline()\n"
                       "say queued() first\n");
    EXPECT_EQ(Type("*count"), kRan);
    EXPECT_EQ(Rec().said, "4\n3 r\n");
    // Lines a macro leaves behind are gone when the next one starts.
    ClearSaid();
    Macro("left.cmd", "say queued()\n");
    EXPECT_EQ(Type("*left"), kRan);
    EXPECT_EQ(Rec().said, "0\n");
}

TEST_P(WithSimulator, AMegabyteIsSentWhole) {
    Macro("mega.cmd", "queue copies('x', 1048576)\nsay 'sent'\n");
    EXPECT_EQ(Type("*mega", 120000), kRan);
    std::string got = Received(size_t(1048576 + 2));
    EXPECT_EQ(got.size(), 1048576u + 2);
    EXPECT_EQ(got.find_first_not_of('x'), 1048576u);
    EXPECT_EQ(got.substr(1048576), "\r\r");
    EXPECT_NE(Rec().said.find("sent\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Links, WithSimulator, ::testing::ValuesIn(kSimulators), peer_name);

TEST_F(MacroFixture, GetlineWaitsForAFirstLineThenAnswersAtOnce) {
    Connect(Peer::SimPty);
    Macro("wait.cmd", "a = getline()\n"
                      "say 'first[' || a || ']'\n");
    EXPECT_EQ(Type("*wait"), kRan);
    EXPECT_EQ(Rec().said, "first[]\n");
    EXPECT_EQ(Rec().breaks, 1u) << "after the unfinished prompt, on a line of its own";
    ClearSaid();
    Macro("arg.cmd", "say 'before'\nx = getline(1)\nsay 'after'\n");
    EXPECT_EQ(Type("*arg"), kRan);
    EXPECT_EQ(Rec().said.rfind("before\n", 0), 0u) << Rec().said;
    EXPECT_NE(Rec().said.find("Error 40 running"), std::string::npos) << Rec().said;
    EXPECT_EQ(Rec().said.find("after"), std::string::npos) << Rec().said;
}

// A peer the test plays itself, on its own thread, while the user-interface thread serves
// the display.
class Scripted : public MacroFixture, public ::testing::WithParamInterface<Peer> {
  protected:
    void SetUp() override {
        MacroFixture::SetUp();
        Connect(GetParam().kind);
    }
    void TearDown() override {
        if (actor_.joinable())
            actor_.join();
        MacroFixture::TearDown();
    }
    void Play(std::function<void(TestStream &)> script) {
        actor_ = std::thread([this, script] { script(this->script()); });
    }
    void Finish() {
        if (actor_.joinable())
            actor_.join();
    }
    std::thread actor_;
};

TEST_P(Scripted, QueueReturnsOnlyOnceTheReplyHasBegun) {
    std::string seen;
    Play([&](TestStream &s) {
        s.readUntil(&seen, "slow\r", 10000);
        // A debugger that thinks a little (less than the capture read time-out) first.
        SleepMs(150);
        s.write("slow\r\nfirst\r\nsecond\r\n##");
        std::string rest;
        s.readUntil(&rest, "\r", 10000);
        seen += rest;
    });
    Macro("slow.cmd", "queue 'slow'\nsay queued()\n");
    EXPECT_EQ(Type("*slow"), kRan);
    Finish();
    EXPECT_EQ(Rec().said, "3\n");
    EXPECT_EQ(seen, "slow\r\r");
}

TEST_P(Scripted, AnAnswerInPiecesIsReadWhole) {
    Play([&](TestStream &s) {
        std::string seen;
        s.readUntil(&seen, "go\r", 10000);
        // Pieces with short gaps: one line split over writes, lines in separate writes.
        for (const char *piece : {"go\r\n", "par", "ted line\r\n", "next\r\n", "last\r\n##"}) {
            s.write(piece);
            SleepMs(40);
        }
        s.readUntil(&seen, "\r", 10000);
    });
    Macro("pieces.cmd", kCollect);
    EXPECT_EQ(Type("*pieces go"), kRan);
    Finish();
    EXPECT_EQ(Rec().said, said_lines({"go", "parted line", "next", "last"}));
}

TEST_P(Scripted, ASilentPeerHoldsQueueOnlyUpToTheLimit) {
    std::string seen;
    Play([&](TestStream &s) { s.readUntil(&seen, "\r\r", 30000); });
    Macro("silent.cmd", "queue 'anyone'\nsay 'went on' queued()\n");
    EXPECT_EQ(Type("*silent", int(kReplyLimitMs) + 20000), kRan);
    Finish();
    EXPECT_EQ(Rec().said, "went on 0\n");
    EXPECT_EQ(seen, "anyone\r\r");
}

TEST_P(Scripted, APeerThatHangsUpEndsTheWait) {
    Play([&](TestStream &s) {
        std::string seen;
        s.readUntil(&seen, "bye\r", 10000);
        s.close();
    });
    Macro("hangup.cmd", "queue 'bye'\nsay 'went on'\nqueue 'again'\nsay 'still going'\n");
    // Well before the limit: the receive thread's end releases both waits.
    size_t before = Rec().done.size();
    Submit("*hangup");
    EXPECT_TRUE(WaitFor([&] { return Rec().done.size() > before; }, int(kReplyLimitMs) - 1000));
    WaitFor([&] { return Rec().done.size() > before; });
    Finish();
    EXPECT_EQ(Rec().said, "went on\nstill going\n");
}

TEST_P(Scripted, BreakReachesTheDebuggerWhileAMacroRuns) {
    std::atomic<bool> gotBreak{false};
    Play([&](TestStream &s) {
        std::string seen;
        if (s.readUntil(&seen, "\x03", 20000)) {
            gotBreak = true;
            s.write("stop\r\n");
        }
        s.readUntil(&seen, "\r", 10000);
    });
    // A macro that keeps the engine busy until the debugger says stop.
    Macro("loop.cmd", "do forever\n"
                      "  if getline() == 'stop' then leave\n"
                      "end\n"
                      "say 'stopped'\n");
    size_t before = Rec().done.size();
    Submit("*loop");
    // The client posts this for Break while it is disabled.
    ASSERT_TRUE(WaitFor([] { return g_link.captureMode.load() == CAPTURE_MACRO; }));
    SleepMs(200);
    g_link.breakRequest.post();
    EXPECT_TRUE(WaitFor([&] { return Rec().done.size() > before; }));
    Finish();
    EXPECT_TRUE(gotBreak);
    EXPECT_EQ(Rec().said, "stopped\n");
}

INSTANTIATE_TEST_SUITE_P(Links, Scripted, ::testing::ValuesIn(kScripts), peer_name);

TEST_F(MacroFixture, TheDataQueueIsServedOnlyWhileTheMacroRuns) {
    Connect(Peer::SimPty);
    Macro("where.cmd", "say rxqueue('Get')\n");
    EXPECT_EQ(Type("*where"), kRan);
    std::string name = Rec().said;
    ASSERT_FALSE(name.empty());
    name.pop_back();
    // A random token, on the loopback address only.
    size_t at = name.find("@127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GE(at, 32u) << name;
    uint16_t port = uint16_t(std::stoi(name.substr(at + 11)));
    EXPECT_FALSE(ConnectLoopback(port).valid())
        << "still listening on " << port << " after the run";
    ClearSaid();
    EXPECT_EQ(Type("*where"), kRan);
    EXPECT_NE(Rec().said, name + "\n") << "each run draws a new token";
}

} // namespace
