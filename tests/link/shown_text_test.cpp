// The debugger's text as the display and the log receive it: colours reported beside the text,
// carriage returns that return, line stamps, wherever the reads cut the stream; through the
// real receive thread on real sockets and pseudo-terminals.
#include "link/shown_text.h"

#include "core/link_state.h"
#include "core/log_file.h"
#include "core/shown_line.h"
#include "link/receive_thread.h"
#include "link_test_support.h"
#include "platform/os/thread.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"

#include <string>
#include <vector>

using namespace linktest;
using namespace std::string_literals;

namespace {

// An attribute as the SGR parameters that make it from plain: "{1;31}", "{}" for plain.
std::string AttrName(TextAttr a) {
    std::string out;
    auto add = [&](const std::string &p) { out += (out.empty() ? "" : ";") + p; };
    const std::pair<uint8_t, const char *> styles[] = {{ATTR_BOLD, "1"},
                                                       {ATTR_DIM, "2"},
                                                       {ATTR_ITALIC, "3"},
                                                       {ATTR_UNDERLINE, "4"},
                                                       {ATTR_REVERSE, "7"}};
    for (auto [flag, code] : styles)
        if (a.flags & flag)
            add(code);
    auto color = [&](uint32_t kind, uint32_t v, int base, int bright, int extended) {
        if (kind == COLOR_KIND_PALETTE && v < 8)
            add(std::to_string(base + int(v)));
        else if (kind == COLOR_KIND_PALETTE && v < 16)
            add(std::to_string(bright + int(v) - 8));
        else if (kind == COLOR_KIND_PALETTE)
            add(std::to_string(extended) + ";5;" + std::to_string(v));
        else if (kind == COLOR_KIND_RGB)
            add(std::to_string(extended) + ";2;" + std::to_string(v >> 16) + ";" +
                std::to_string((v >> 8) & 0xFF) + ";" + std::to_string(v & 0xFF));
    };
    color(a.fgKind, a.fg, 30, 90, 38);
    color(a.bgKind, a.bg, 40, 100, 48);
    return "{" + out + "}";
}

// `text` with each change of attribute written in at its place.
std::string Painted(const std::string &text, const std::vector<AttrChange> &colors) {
    std::string out;
    size_t at = 0;
    for (const AttrChange &c : colors) {
        out += text.substr(at, c.offset - at) + AttrName(c.attr);
        at = c.offset;
    }
    return out + text.substr(at);
}

// One clock reading for every read: stamps that do not depend on how the reads fell.
TimeOfDay StillClock() {
    return TimeOfDay{9, 25, 24, 169};
}
constexpr const char *T = "[09:25:24.169] ";

struct Prefs {
    uint32_t escapes = ESCAPES_COLOR;
    uint32_t carriageReturn = CR_OVERWRITE;
    uint32_t timestamps = TIMES_OFF;
};

void Apply(const Prefs &p) {
    g_preferences.escapeSequences = p.escapes;
    g_preferences.carriageReturn = p.carriageReturn;
    g_preferences.timestamps = p.timestamps;
}

// What one stream left in the display and the log.
struct Received {
    std::string painted;              // the display's text, its colours written in
    std::string log;                  // the log file
    std::vector<std::string> stamped; // the lines a stamped piece began
    std::vector<std::string> faults;  // what was wrong with a batch
};

class ReceivedText : public LinkFixture {
  protected:
    void SetUp() override {
        LinkFixture::SetUp();
        SetLineClock(StillClock);
    }
    void TearDown() override {
        SetLineClock(nullptr);
        LinkFixture::TearDown();
    }

    // The stream is written whole and its end follows, before a receive thread of its own
    // reads it `cut` bytes at a time: every read but the last returns exactly `cut` bytes,
    // where the case wants the stream cut. The display is not served meanwhile, so the reads
    // gather in the batch on its way, as they do while the display is busy.
    Received Receive(const std::string &stream, int32_t cut) {
        display.clear();
        client.clear();
        ClearShownLine();
        g_link.readLength = cut;
        const std::string path = dir + "/text" + std::to_string(++links_) + ".sock";
        const std::string logPath = dir + "/text.log";
        TestServer server;
        EXPECT_TRUE(server.listenUnix(path));
        LinkKind kind = LINK_FILE;
        const LinkHandle h = LinkOpen(path.c_str(), &kind);
        EXPECT_NE(h, 0u);
        TestStream peer = server.accept(10000);
        EXPECT_TRUE(peer.write(stream));
        peer.close();
        EXPECT_TRUE(LogOpen(logPath.c_str(), false));
        g_link.port.attach(h, kind);
        Thread receiver(RECEIVE_STACK_SIZE, [h] { ReceiveThread(h, g_link.openCount); });
        EXPECT_TRUE(client.waitFor(UM_RECEIVEENDED));
        receiver.join();
        ProcessEvents(0);
        g_link.port.close();
        LogClose();
        const Record r = display.record();
        Received out{Painted(r.shown, r.colors), ReadFile(logPath), {}, r.batchFaults};
        // Each stamped piece as the line it begins, however the reads cut that line.
        std::vector<size_t> starts;
        for (size_t p = 0, at = 0; p < r.pieces.size(); at += r.pieces[p++].size())
            starts.push_back(at);
        for (size_t p : r.stamped) {
            const size_t lf = r.shown.find('\n', starts[p]);
            out.stamped.push_back(
                r.shown.substr(starts[p], lf == std::string::npos ? lf : lf + 1 - starts[p]));
        }
        return out;
    }
    int links_ = 0;
};

TEST_F(ReceivedText, TheDisplayGetsColoursReturnsAndStampsTheLogPlainText) {
    struct Case {
        const char *what;
        Prefs prefs;
        std::string stream;
        int32_t cut;
        std::string display, log;
        std::vector<std::string> stamped;
    };
    const std::string t = T;
    const Case cases[] = {
        {"a colour run cut across reads, inside its sequences",
         {},
         "a\x1b[31mred\x1b[0m b\r\n",
         4,
         "a{31}red{} b\n",
         "ared b\n",
         {}},
        {"every read cut",
         {},
         "\x1b[1;32mOK\x1b[0m\x1b[38;5;208m!\r\n",
         1,
         "{1;32}OK{38;5;208}!\n",
         "OK!\n",
         {}},
        {"a colour over the line's end goes on in the next",
         {},
         "\x1b[44mblue\nstill\x1b[m\n",
         512,
         "{44}blue\nstill{}\n",
         "blue\nstill\n",
         {}},
        {"true colour and the styles",
         {},
         "\x1b[38;2;1;2;3;4;7mx\x1b[24;27my\x1b[0m\n",
         5,
         "{4;7;38;2;1;2;3}x{38;2;1;2;3}y{}\n",
         "xy\n",
         {}},
        {"SGR inside a stamp's line: the stamp is plain, the text after it coloured",
         {.timestamps = TIMES_ON},
         "boot \x1b[1;31mFAIL\x1b[0m\nnext\r\n",
         7,
         t + "boot {1;31}FAIL{}\n" + t + "next\n",
         t + "boot FAIL\n" + t + "next\n",
         {t + "boot FAIL\n", t + "next\n"}},
        {"a colour across stamped lines leaves each stamp plain",
         {.timestamps = TIMES_ON},
         "\x1b[31mred\nstill red\x1b[0m\nplain\n",
         6,
         "" + t + "{31}red\n{}" + t + "{31}still red{}\n" + t + "plain\n",
         t + "red\n" + t + "still red\n" + t + "plain\n",
         {t + "red\n", t + "still red\n", t + "plain\n"}},
        {"CR LF cut across reads is a line's end",
         {},
         "abc\r\ndef\r\n",
         4,
         "abc\ndef\n",
         "abc\ndef\n",
         {}},
        {"a CR at a read's end, text after it", {}, "50%\r99%\n", 4, "50%\r99%\n", "50%99%\n", {}},
        {"a progress line", {}, "1%\r10%\r100%\r\n", 3, "1%\r10%\r100%\n", "1%10%100%\n", {}},
        {"several CRs are one, a CR at a line's start is none",
         {},
         "a\r\r\rb\r\r\n\rc\n",
         2,
         "a\rb\nc\n",
         "ab\nc\n",
         {}},
        {"NULs go, between CRs too", {}, "a\0\r\0b\r\0\n\0"s, 3, "a\rb\n", "ab\n", {}},
        {"a CR inside a sequence leaves the sequence whole",
         {},
         "ab\x1b[3\r1mcd\x1b[0m\n",
         512,
         "ab\r{31}cd{}\n",
         "abcd\n",
         {}},
        {"a CR that only a sequence parts from its LF ends the line",
         {},
         "ab\r\x1b[0m\ncd\r\x1b[1",
         512,
         "ab\ncd",
         "ab\ncd",
         {}},
        {"a CR before coloured text returns, then the colour",
         {},
         "xy\r\x1b[32mz\n",
         3,
         "xy\r{32}z\n",
         "xyz\n",
         {}},
        {"a stamp and a return on one line",
         {.timestamps = TIMES_ON},
         "load 10%\rload 90%\r\ndone\n",
         5,
         t + "load 10%\rload 90%\n" + t + "done\n",
         t + "load 10%load 90%\n" + t + "done\n",
         {t + "load 10%\rload 90%\n", t + "done\n"}},
        {"remove: no colours",
         {.escapes = ESCAPES_REMOVED},
         "a\x1b[31mb\x1b[0m\r\nc\rd\n",
         4,
         "ab\nc\rd\n",
         "ab\ncd\n",
         {}},
        {"raw: the sequences as sent, in the log too",
         {.escapes = ESCAPES_RAW},
         "a\x1b[31mb\r\nc\rd\n",
         4,
         "a\x1b[31mb\nc\rd\n",
         "a\x1b[31mb\ncd\n",
         {}},
        // A change at the text's very end shows nothing: the next text starts in its colour.
        {"drop: every CR goes, the text joined",
         {.carriageReturn = CR_DROP},
         "50%\r99%\r\n\x1b[31mr\x1b[0m\r",
         4,
         "50%99%\n{31}r",
         "50%99%\nr",
         {}},
        {"all as before: no colour, no return",
         {.escapes = ESCAPES_REMOVED, .carriageReturn = CR_DROP},
         "a\x1b[31mb\r\nc\rd\n",
         3,
         "ab\ncd\n",
         "ab\ncd\n",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.prefs);
        const Received got = Receive(c.stream, c.cut);
        EXPECT_EQ(got.painted, c.display);
        EXPECT_EQ(got.log, c.log);
        EXPECT_EQ(got.stamped, c.stamped);
        EXPECT_EQ(got.faults, std::vector<std::string>{});
    }
}

// A read that begins in a colour joins the batch on its way with that colour, and a receive
// thread started after another (a reopened link) begins plain again.
TEST_F(ReceivedText, EachBatchStartsInTheColourInForceAndANewThreadPlain) {
    const Received first = Receive("\x1b[35mmagenta\n...", 3);
    EXPECT_EQ(first.painted, "{35}magenta\n...");
    const Received second = Receive("plain\n", 3);
    EXPECT_EQ(second.painted, "plain\n");
    // The whole batch in one colour: its start, no change.
    const Received third = Receive("\x1b[7m", 512);
    EXPECT_EQ(third.painted, "");
    const Received fourth = Receive("\x1b[7mrev\x1b[0m", 2);
    EXPECT_EQ(fourth.painted, "{7}rev");
}

// The shaping itself, read by read: what each chunk carries, and what a line ended meanwhile
// by Zelvon's own text does to a return held back and to the next stamp.
TEST(ShownText, AChunkCarriesItsStartItsChangesAndItsStamps) {
    ResetPreferences();
    ClearShownLine();
    SetLineClock(StillClock);
    g_preferences.timestamps = TIMES_ON;
    ShownText s;
    char read1[] = "\x1b[31mred\r";
    ShownChunk c = ShapeShownText(s, read1, sizeof read1 - 1);
    // The stamp is plain; the line's text red; the return held for the next byte.
    EXPECT_EQ(std::string(c.display), std::string(T) + "red");
    EXPECT_TRUE(IsPlainAttr(c.startAttr));
    ASSERT_EQ(c.changes.size(), 1u);
    EXPECT_EQ(c.changes[0].offset, LINE_STAMP_BYTES);
    EXPECT_EQ(AttrName(c.changes[0].attr), "{31}");
    EXPECT_EQ(std::vector<uint32_t>(c.stamps.begin(), c.stamps.end()), std::vector<uint32_t>{0});
    EXPECT_TRUE(s.heldReturn);
    EXPECT_TRUE(ShownLineOpen());

    // The line goes quiet: the return goes to the display alone, in the colour in force.
    c = ReleaseHeldReturn(s);
    EXPECT_EQ(std::string(c.display), "\r");
    EXPECT_EQ(std::string(c.log), "");
    EXPECT_EQ(AttrName(c.startAttr), "{31}");
    EXPECT_TRUE(ReleaseHeldReturn(s).display.empty()) << "once";

    // Held again, then Zelvon's own text ends the line: nothing returns, the next line is
    // stamped.
    char read2[] = "ed\r";
    c = ShapeShownText(s, read2, sizeof read2 - 1);
    EXPECT_EQ(std::string(c.display), "ed");
    EXPECT_TRUE(c.stamps.empty());
    ClearShownLine();
    char read3[] = "more\n";
    c = ShapeShownText(s, read3, sizeof read3 - 1);
    EXPECT_EQ(std::string(c.display), std::string(T) + "more\n");
    EXPECT_EQ(AttrName(c.startAttr), "{}");
    ASSERT_EQ(c.changes.size(), 1u) << "the stamp plain, the text still red";
    EXPECT_EQ(c.changes[0].offset, LINE_STAMP_BYTES);
    EXPECT_FALSE(ShownLineOpen());

    // A switch to a capture drops a return held back and the colour.
    char read4[] = "x\r";
    ShapeShownText(s, read4, sizeof read4 - 1);
    EndShownSequence(s);
    EXPECT_TRUE(ReleaseHeldReturn(s).display.empty());
    char read5[] = "y";
    c = ShapeShownText(s, read5, 1);
    EXPECT_EQ(std::string(c.display), "y");
    EXPECT_TRUE(IsPlainAttr(c.startAttr));
    SetLineClock(nullptr);
    ResetPreferences();
    ClearShownLine();
}

// On a serial line a return held back at a read's end goes to the display once the line has
// gone quiet: a progress counter shows its count, and the log keeps the text joined.
TEST_F(LinkFixture, OnAQuietLineAHeldReturnReturns) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    ASSERT_TRUE(OpenLink(pty.slavePath()));
    const std::string log = dir + "/out.log";
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    ASSERT_TRUE(pty.write("progress 10%\r"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "progress 10%\r"; }, 5000)) << shown();
    ASSERT_TRUE(pty.write("progress 50%\r"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "progress 10%\rprogress 50%\r"; }, 5000))
        << shown();
    ASSERT_TRUE(pty.write("progress 100%\r\n"));
    ASSERT_TRUE(WaitFor([&] { return shownSize() >= 40; }, 5000));
    EXPECT_EQ(shown(), "progress 10%\rprogress 50%\rprogress 100%\n");
    LogClose();
    EXPECT_EQ(ReadFile(log), "progress 10%progress 50%progress 100%\n");
}

// A serial read that fills its buffer with a CR at its end says nothing of the line going
// quiet: the CR waits for the next read, whose LF makes the pair a line's end.
TEST_F(LinkFixture, ACrLfPairCutByAFullSerialReadIsALineEnd) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    ASSERT_TRUE(OpenLink(pty.slavePath()));
    g_link.readLength = 5;
    ASSERT_TRUE(pty.write("x\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "x\n"; }, 5000));
    SleepMs(400); // the read that brought it has ended: the next reads ask for 5 bytes
    ASSERT_TRUE(pty.write("abcd\r\nefgh\r\nij\r\n"));
    ASSERT_TRUE(WaitFor([&] { return shownSize() >= 15; }, 5000)) << shown();
    EXPECT_EQ(shown(), "x\nabcd\nefgh\nij\n");
}

// The early-shown path: with a read time-out of ten seconds, what arrives is shown before the
// read ends, and a CR that ended what arrived waits for the next byte, not for the time-out.
TEST_F(LinkFixture, WhileASerialReadGoesOnTheNextByteDecidesAReturn) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    ASSERT_TRUE(OpenLink(pty.slavePath()));
    g_profile.comTimeout = 1000;
    ConfigureLine();
    SleepMs(300); // the read under way when the time-out changed has ended by now
    ASSERT_TRUE(pty.write("\x1b[33mwarm\r"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "warm"; }, 5000)) << shown();
    ASSERT_TRUE(pty.write("\nhot\r"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "warm\nhot"; }, 5000)) << shown();
    ASSERT_TRUE(pty.write("HOT\x1b[0m\n"));
    ASSERT_TRUE(WaitFor([&] { return shown() == "warm\nhot\rHOT\n"; }, 5000)) << shown();
    const Record r = display.record();
    EXPECT_EQ(Painted(r.shown, r.colors), "{33}warm\nhot\rHOT{}\n");
    EXPECT_EQ(r.batchFaults, std::vector<std::string>{});
}

} // namespace
