// The receive thread's cleaning and routing, fed through real sockets and pseudo-terminals.
#include "link/receive_thread.h"

#include "core/link_state.h"
#include "core/log_file.h"
#include "link_test_support.h"
#include "platform/os/fault_guard.h"
#include "settings/user_profile.h"

#include <chrono>
#include <random>
#include <string_view>
#include <thread>

using namespace linktest;
using namespace std::string_literals;

TEST(StripNulCr, DropsOnlyNulAndCarriageReturn) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\r\nb", "a\nb"},
        {"\r\r\r", ""},
        {"\0\0"s, ""},
        {"x\0y\rz\n"s, "xyz\n"},
        {"\b\x1b[2J\xff\x7f\t"s, "\b\x1b[2J\xff\x7f\t"s},
        {"\n\r\n\r"s, "\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        std::vector<char> out(c.in.size() + 1, '#');
        size_t n = StripNulCr(c.in.data(), c.in.size(), out.data());
        EXPECT_EQ(std::string(out.data(), n), c.out);
        EXPECT_EQ(out[n], '\0');
    }
}

// Runs between the dropped bytes are copied whole; against a byte-by-byte filter on random
// text dense and sparse in carriage returns and NULs.
TEST(StripNulCr, MatchesAByteByByteFilter) {
    std::mt19937 rng(5);
    for (int round = 0; round < 500; ++round) {
        const size_t n = rng() % 700;
        const unsigned density = 1 + rng() % 64;
        std::string in;
        for (size_t i = 0; i < n; ++i) {
            const unsigned r = rng();
            in.push_back(r % density ? char('a' + r % 26) : "\r\0\n"[r % 3]);
        }
        std::string want;
        for (char c : in)
            if (c != '\r' && c != '\0')
                want.push_back(c);
        std::vector<char> out(n + 1, '#');
        ASSERT_EQ(std::string(out.data(), StripNulCr(in.data(), n, out.data())), want) << round;
    }
}

TEST(StripNulCr, FullBufferKeepsTerminatorInside) {
    std::string in(MAX_READ_LENGTH, 'q');
    std::vector<char> out(MAX_READ_LENGTH + 1, '#');
    EXPECT_EQ(StripNulCr(in.data(), in.size(), out.data()), MAX_READ_LENGTH);
    EXPECT_EQ(out[MAX_READ_LENGTH], '\0');
}

TEST_F(SocketLink, PiecesOfOneReadReachTheDisplayInOneBatchAndTheLog) {
    std::string log = dir + "/out.log";
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    ASSERT_TRUE(peer.write("one\r\ntwo\nthr"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "one\ntwo\nthr"; }));
    EXPECT_EQ(display.record().batches.size(), 1u);
    EXPECT_EQ(display.record().pieces, (std::vector<std::string>{"one\n", "two\n", "thr"}));
    ASSERT_TRUE(peer.write("ee\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "one\ntwo\nthree\n"; }));
    EXPECT_EQ(display.record().pieces.back(), "ee\n");
    LogClose();
    EXPECT_EQ(ReadFile(log), "one\ntwo\nthree\n");
}

// While the display is busy (this thread serves its messages and sleeps here), what further
// reads bring joins the batch already on its way: one post carries them all, in order, each
// read's pieces still told apart.
TEST_F(SocketLink, ReadsWhileTheDisplayIsBusyJoinTheBatchOnItsWay) {
    g_preferences.carriageReturn = CR_DROP; // the returns go: each read's text is its line
    std::string all;
    for (int i = 0; i < 6; ++i) {
        const std::string line = "read " + std::to_string(i) + "\n";
        ASSERT_TRUE(peer.write(i % 2 ? line : "\r" + line.substr(0, 3) + "\r" + line.substr(3)));
        all += line;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_TRUE(WaitFor([&] { return shown() == all; }));
    const Record r = display.record();
    EXPECT_GE(r.batches.size(), 2u) << "the writes came apart, as reads of their own";
    EXPECT_LT(r.appendPosts, r.batches.size()) << "later reads joined a waiting post";
    std::string joined;
    for (const auto &read : r.batches)
        for (const std::string &piece : read)
            joined += piece;
    EXPECT_EQ(joined, all);
    // Once the display keeps up, a read is posted on its own again.
    const size_t posts = r.appendPosts;
    ASSERT_TRUE(peer.write("alone\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == all + "alone\n"; }));
    EXPECT_EQ(display.record().appendPosts, posts + 1);
}

TEST_F(SocketLink, CarriageReturnsAndNulNeverReachTheDisplay) {
    ASSERT_TRUE(peer.write("a\r\nb\0c\r\r\n\0"s));
    ASSERT_TRUE(WaitFor([&] { return shownSize() >= 5; }));
    EXPECT_EQ(shown(), "a\nbc\n");
}

TEST_F(SocketLink, WithoutADisplayTheLogStillGetsEveryPiece) {
    g_app.display = 0; // the post fails: the thread frees the pieces itself
    std::string log = dir + "/out.log";
    ASSERT_TRUE(LogOpen(log.c_str(), true));
    ASSERT_TRUE(peer.write("a\nb\nc"));
    peer.close(); // the thread reads the text, then the end of the stream, then ends
    ASSERT_TRUE(g_link.receiveEnded.wait(std::chrono::milliseconds(20000)));
    LogClose();
    EXPECT_EQ(ReadFile(log), "a\nb\nc");
}

// What arrived is on the disk as soon as the link falls quiet, while logging goes on: the
// lines that show why a target died survive a crash of the workstation.
TEST_F(SocketLink, LoggedLinesReachTheDiskOnceTheLinkFallsQuiet) {
    std::string log = dir + "/out.log";
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    ASSERT_TRUE(peer.write("Trap 000e\r\nbad address\r\n"));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log) == "Trap 000e\nbad address\n"; }, 10000))
        << ReadFile(log);
    EXPECT_TRUE(LogIsOpen());
}

// A guarded engine request that faults inside a library call while it holds the capture
// queue's lock (a macro's line read) must not leave the receive thread waiting for it.
TEST_F(SocketLink, AFaultUnderTheCaptureLockLeavesCaptureWorking) {
    const char *volatile wild = reinterpret_cast<const char *>(16);
    volatile size_t length = 32;
    char copy[32];
    EXPECT_FALSE(RunGuarded([&] {
        std::lock_guard lock(g_link.captureLock);
        std::memcpy(copy, wild, length);
    }));
    g_link.captureMode = CAPTURE_MACRO;
    ASSERT_TRUE(peer.write("still captured\r\n"));
    EXPECT_TRUE(WaitFor([&] { return QueueTexts().size() == 1; }, 10000));
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"still captured"}));
}

TEST_F(SocketLink, MacroLineSplitOverTwoReadsIsOneNode) {
    g_link.captureMode = CAPTURE_MACRO;
    SendMacroRead("abc");
    EXPECT_TRUE(QueueTexts().empty());
    EXPECT_FALSE(g_link.lineAvailable.posted());
    SendMacroRead("def\r\n");
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"abcdef"}));
    EXPECT_TRUE(g_link.lineAvailable.posted());
    EXPECT_EQ(shown(), "");
}

TEST_F(SocketLink, MacroReplyArrivedOnExactlyTheSecondRead) {
    g_link.captureMode = CAPTURE_MACRO;
    SendMacroRead("db 10\r\n");
    EXPECT_EQ(g_link.macroReadCount.load(), 1u);
    EXPECT_FALSE(g_link.replyArrived.posted());
    SendMacroRead("row 1\n");
    EXPECT_EQ(g_link.macroReadCount.load(), 2u);
    EXPECT_TRUE(g_link.replyArrived.posted());
    g_link.replyArrived.reset();
    SendMacroRead("row 2\n");
    EXPECT_EQ(g_link.macroReadCount.load(), 3u);
    EXPECT_FALSE(g_link.replyArrived.posted());
    // The host restarts the count for the next command.
    g_link.macroReadCount = 0;
    SendMacroRead("echo\n");
    EXPECT_FALSE(g_link.replyArrived.posted());
    SendMacroRead("reply\n");
    EXPECT_TRUE(g_link.replyArrived.posted());
}

TEST_F(SocketLink, MacroTrimsOnlyTheLastPiece) {
    struct Case {
        std::vector<std::string> reads;
        std::string node;
    };
    const Case cases[] = {
        {{"abc  ", "   \n"}, "abc  "},
        {{"x \t\r\n"}, "x"},
        {{"\t lead", " \n"}, "\t lead"},
        {{"   \n"}, ""},
    };
    g_link.captureMode = CAPTURE_MACRO;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        StringQueueClear(&g_link.captureQueue);
        for (auto &r : c.reads)
            SendMacroRead(r);
        EXPECT_EQ(QueueTexts(), (std::vector<std::string>{c.node}));
    }
}

TEST_F(SocketLink, MacroSeveralLinesInOneReadEachBecomeANode) {
    g_link.captureMode = CAPTURE_MACRO;
    SendMacroRead("l1\nl2\n\nl3");
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"l1", "l2", ""}));
    SendMacroRead("\n");
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"l1", "l2", "", "l3"}));
}

TEST_F(SocketLink, MacroLineLongerThanTheAccumulatorIsCut) {
    g_link.captureMode = CAPTURE_MACRO;
    g_profile.bufferLength = 128; // the line arrives over many reads
    std::string longLine(1000, 'x');
    for (size_t i = 0; i < longLine.size(); i += 100)
        SendMacroRead(longLine.substr(i, 100));
    SendMacroRead(std::string(300, 'y') + "\nok\n");
    auto texts = QueueTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::string(399, 'x'));
    EXPECT_EQ(texts[1], "ok");
}

TEST_F(SocketLink, NormalModeDropsAPartialMacroLine) {
    g_link.captureMode = CAPTURE_MACRO;
    SendMacroRead("abc");
    g_link.captureMode = CAPTURE_NONE;
    ASSERT_TRUE(peer.write("zz\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "zz\n"; }));
    g_link.captureMode = CAPTURE_MACRO;
    SendMacroRead("def\n");
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"def"}));
}

TEST_F(SocketLink, DumpWithoutItsBufferStoresNothing) {
    g_link.captureText = nullptr;
    g_link.captureMode = CAPTURE_DUMP;
    ASSERT_TRUE(peer.write("0030:00001000 00 01\r\n"));
    g_link.captureMode = CAPTURE_MACRO;
    SendMacroRead("sync\n");
    EXPECT_EQ(g_link.captureFill.load(), 0u);
}

TEST_F(SocketLink, ReadLengthOutsideItsRangeIsClamped) {
    struct Case {
        int32_t bufferLength;
        size_t bytes;
    };
    const Case cases[] = {{1 << 30, 100000}, {-7, 3000}, {0, 3000}, {16385, 50000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bufferLength);
        display.clear();
        g_profile.bufferLength = c.bufferLength;
        std::string text;
        for (size_t i = 0; text.size() < c.bytes; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        ASSERT_TRUE(peer.write(text));
        std::string expect;
        for (char ch : text)
            if (ch != '\r')
                expect += ch;
        ASSERT_TRUE(WaitFor([&] { return shownSize() >= expect.size(); }));
        EXPECT_EQ(shown(), expect);
    }
}

// A link over a pseudo-terminal: reads end after the serial read time-out.
class PtyLink : public LinkFixture {
  protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(pty.open());
        ASSERT_TRUE(OpenLink(pty.slavePath()));
        ASSERT_EQ(g_link.port.kind(), LINK_SERIAL);
    }
    size_t dumpsPosted() { return engine.count(UM_FORMATDUMP); }
    TestPty pty;
};

TEST_F(PtyLink, DumpCaptureEndsOnTheFirstEmptyReadAfterData) {
    SetCaptureMode(CAPTURE_DUMP);
    // Several read time-outs pass with nothing received: the capture goes on.
    SleepMs(700);
    ProcessEvents(0);
    EXPECT_EQ(dumpsPosted(), 0u);
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_DUMP));

    ASSERT_TRUE(pty.write("db 30:1000 l02\r\n0030:00001000 5a 65\r\n##"));
    ASSERT_TRUE(WaitFor([&] { return dumpsPosted() == 1; }));
    const Posted p = engine.posted().back();
    EXPECT_EQ(p.mp1, MsgParam(client));
    EXPECT_EQ(p.mp2, 0u);
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));
    const std::string text = "db 30:1000 l02\n0030:00001000 5a 65\n##";
    EXPECT_EQ(g_link.captureFill.load(), text.size());
    EXPECT_EQ(std::string(g_link.captureText), text);
    EXPECT_EQ(shown(), "");
    LineSettingsView v;
    ASSERT_TRUE(pty.settings(&v));
    EXPECT_EQ(v.vtime, 1); // back to comTimeout / 10
}

TEST_F(PtyLink, AReadOfCarriageReturnsAloneDoesNotEndADump) {
    SetCaptureMode(CAPTURE_DUMP);
    ASSERT_TRUE(pty.write("0030:00001000 5a 65\r\n"));
    ASSERT_TRUE(WaitFor([&] { return g_link.captureFill.load() > 0; }));
    // Each write is read on its own: the line is quiet for longer than the read time-out
    // (comSpecialTimeout, 250 ms) between them.
    ASSERT_TRUE(pty.write("\r"));
    SleepMs(400);
    ASSERT_TRUE(pty.write("0030:00001002 6c 76\r\n"));
    ASSERT_TRUE(WaitFor([&] { return dumpsPosted() == 1; }));
    EXPECT_EQ(std::string(g_link.captureText), "0030:00001000 5a 65\n0030:00001002 6c 76\n");
    EXPECT_EQ(shown(), "");
}

TEST_F(PtyLink, DumpTextBeyondTheBufferIsDroppedAndItsLastByteStaysZero) {
    SetCaptureMode(CAPTURE_DUMP);
    std::string big(CAPTURE_TEXT_SIZE + 40000, 'x');
    big[0] = 'A';
    ASSERT_TRUE(pty.write(big));
    ASSERT_TRUE(WaitFor([&] { return dumpsPosted() == 1; }));
    EXPECT_EQ(g_link.captureFill.load(), CAPTURE_TEXT_SIZE - 1);
    EXPECT_EQ(g_link.captureText[0], 'A');
    EXPECT_EQ(g_link.captureText[CAPTURE_TEXT_SIZE - 2], 'x');
    EXPECT_EQ(g_link.captureText[CAPTURE_TEXT_SIZE - 1], '\0');
}

// The macro host counts reads to know when the reply has begun: an echo and its answer that
// trickle in without a quiet gap are one read, the quiet after them the second.
TEST_F(PtyLink, AnEchoAndReplyPacedAtSerialSpeedAreOneMacroRead) {
    SetCaptureMode(CAPTURE_MACRO);
    g_link.macroReadCount = 0;
    g_link.replyArrived.reset();
    const std::string burst = "r\r\neax=00000000 ebx=00000001 ecx=000002\r\n##";
    std::thread writer([&] {
        for (char c : burst) {
            pty.write(&c, 1);
            SleepMs(1);
        }
    });
    bool lines = WaitFor([&] { return QueueTexts().size() == 2; });
    uint32_t readsWhenComplete = g_link.macroReadCount;
    writer.join();
    ASSERT_TRUE(lines);
    EXPECT_EQ(QueueTexts(),
              (std::vector<std::string>{"r", "eax=00000000 ebx=00000001 ecx=000002"}));
    EXPECT_LE(readsWhenComplete, 1u) << "the burst was cut into several reads";
    ASSERT_TRUE(g_link.replyArrived.wait(std::chrono::milliseconds(20000)));
    EXPECT_EQ(QueueTexts().size(), 2u) << "the prompt stays in the line accumulator";
}

// A serial read ends only when the line goes quiet, but the display is not kept waiting for
// that: with a read time-out of ten seconds, the echo of a key is shown long before the read
// ends, in pieces as it arrives, and the read still counts once.
TEST_F(PtyLink, WhatASerialReadBringsIsShownBeforeTheLineGoesQuiet) {
    g_profile.comTimeout = 1000;
    ConfigureLine();
    SleepMs(300); // the read under way when the time-out changed has ended by now
    ASSERT_TRUE(pty.write("e"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "e"; }, 5000));
    ASSERT_TRUE(pty.write("cho\r\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "echo\n"; }, 5000));
    // Nothing captured meanwhile: a macro starting now sees only what comes after.
    SetCaptureMode(CAPTURE_MACRO);
    EXPECT_TRUE(QueueTexts().empty());
}

TEST_F(PtyLink, LoggedLinesReachTheDiskOnceTheLineFallsQuiet) {
    std::string log = dir + "/out.log";
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    ASSERT_TRUE(pty.write("##"));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(log) == "##"; }, 10000)) << ReadFile(log);
}

TEST_F(PtyLink, EmptyReadsCountTowardsTheMacroReadCounter) {
    SetCaptureMode(CAPTURE_MACRO);
    g_link.macroReadCount = 0;
    g_link.replyArrived.reset();
    // Nothing is sent: the read time-outs alone complete reads.
    ASSERT_TRUE(g_link.replyArrived.wait(std::chrono::milliseconds(20000)));
    EXPECT_GE(g_link.macroReadCount.load(), 2u);
    EXPECT_TRUE(QueueTexts().empty());
}

TEST_F(PtyLink, EmptyReadsInNormalModePostNothing) {
    SleepMs(400); // a few read time-outs
    ASSERT_TRUE(pty.write("x\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "x\n"; }));
    EXPECT_EQ(display.record().batches.size(), 1u);
}
