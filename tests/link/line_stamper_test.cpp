// Line times: the stamp goes where a line begins, however the reads cut the stream, and the
// display and the log get the same stamped text from a fixed clock.
#include "link/line_stamper.h"

#include "link_test_support.h"
#include "settings/preferences.h"

#include <string>
#include <vector>

using namespace linktest;

namespace {

TEST(LineStamper, TheStampFormShowsTheTimeToTheMillisecond) {
    struct Case {
        TimeOfDay t;
        const char *stamp;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, "[00:00:00.000] "},
        {{9, 5, 7, 42}, "[09:05:07.042] "},
        {{23, 59, 60, 999}, "[23:59:60.999] "}, // a leap second
    };
    for (const Case &c : cases) {
        char out[LINE_STAMP_LENGTH + 1];
        FormatLineStamp(c.t, out);
        EXPECT_STREQ(out, c.stamp);
    }
}

// Each read carries its own time; a line begun in one read keeps that read's stamp.
TEST(LineStamper, EachLineHasTheTimeOfTheReadThatBroughtItsFirstByte) {
    struct Case {
        std::vector<std::string> reads;
        std::string out;
    };
    // Read i is stamped [00:00:0i.00i].
    const Case cases[] = {
        {{"one\ntwo\n"}, "[00:00:00.000] one\n[00:00:00.000] two\n"},
        {{"par", "tial\n"}, "[00:00:00.000] partial\n"},
        {{"a\n", "b"}, "[00:00:00.000] a\n[00:00:01.001] b"},
        {{"a\nb", "c\nd"}, "[00:00:00.000] a\n[00:00:00.000] bc\n[00:00:01.001] d"},
        {{"\n\n"}, "[00:00:00.000] \n[00:00:00.000] \n"},
        {{"x\n", "", "y\n"}, "[00:00:00.000] x\n[00:00:02.002] y\n"},
        {{""}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reads));
        LineStamper s;
        std::string out;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            const TimeOfDay t{0, 0, uint8_t(i), uint16_t(i)};
            StampLines(s, c.reads[i].data(), c.reads[i].size(), t, &out);
        }
        EXPECT_EQ(out, c.out);
    }
}

// The clock the receive thread reads: one tick of 1.5 s a read, from 13:45:10.250.
std::atomic<int> g_ticks{0};
TimeOfDay FixedClock() {
    const int ms = 10250 + 1500 * g_ticks++;
    return TimeOfDay{13, 45, uint8_t(ms / 1000), uint16_t(ms % 1000)};
}

class StampedLink : public LoggedSocketLink {
  protected:
    void SetUp() override {
        g_ticks = 0;
        SetLineClock(FixedClock);
        LoggedSocketLink::SetUp();
    }
    void TearDown() override {
        SetLineClock(nullptr);
        LoggedSocketLink::TearDown();
    }
};

TEST_F(StampedLink, TheDisplayAndTheLogGetTheSameStampedLines) {
    g_preferences.timestamps = TIMES_ON;
    Send("Trap 000e\r\nCR2=", 34);
    Send("00000000\r\n\x1b[1m## ", 67);
    const std::string want = "[13:45:10.250] Trap 000e\n"
                             "[13:45:10.250] CR2=00000000\n"
                             "[13:45:11.750] ## ";
    EXPECT_EQ(shown(), want);
    LogClose();
    EXPECT_EQ(ReadFile(log), want);
}

TEST_F(StampedLink, NoStampsByDefault) {
    Send("Trap 000e\r\n## ", 13);
    EXPECT_EQ(shown(), "Trap 000e\n## ");
    LogClose();
    EXPECT_EQ(ReadFile(log), "Trap 000e\n## ");
}

// What a macro or a dump captures is never stamped: they read the debugger's own text.
TEST_F(StampedLink, CapturedLinesAreNotStamped) {
    g_preferences.timestamps = TIMES_ON;
    g_link.captureMode = CAPTURE_MACRO;
    uint32_t before = g_link.macroReadCount;
    ASSERT_TRUE(peer.write("row 1\r\n"));
    ASSERT_TRUE(WaitFor([&] { return g_link.macroReadCount > before; }));
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"row 1"}));
    g_link.captureMode = CAPTURE_NONE;
    Send("## ", 18);
    EXPECT_EQ(shown(), "[13:45:10.250] ## ");
}

} // namespace
