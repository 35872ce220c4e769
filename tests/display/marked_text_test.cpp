// Marked size and marked text for printing.
#include "display_fixture.h"

#include "display/marked_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The strings GetMarked left in buf: consecutive zero-terminated texts up to the empty one.
std::vector<std::string> Strings(const char *buf, size_t size) {
    std::vector<std::string> out;
    size_t at = 0;
    // The size check bounds where a text may start, not where it ends, so each text needs its own
    // zero.
    while (at < size && buf[at]) {
        out.emplace_back(buf + at);
        at += out.back().size() + 1;
    }
    return out;
}

// With a zero after each line the texts take (4 + 1) + (6 + 1) = 12 bytes, and the empty text that
// closes the list makes 13.
DataPtr TwoMarkedLines() {
    DataPtr d = MakeDisplay(30);
    Append(d.get(), "abc\n");   // stored length 4
    Append(d.get(), "defgh\n"); // stored length 6
    d->marks.shown = 1;
    d->marks.first = 0;
    d->marks.last = 1;
    return d;
}

TEST(MarkedText, SizeAndStoredBytes) {
    DataPtr d = TwoMarkedLines();
    // MarkedSize gives enough room rather than the exact length: 16 here, of which GetMarked
    // reports 13 as used.
    EXPECT_EQ(MarkedSize(d->marks, d->ring), 16u);
    std::vector<char> buf(16, 'x');
    EXPECT_EQ(GetMarked(d->marks, d->ring, {buf.data(), buf.size()}), 13u);
    EXPECT_EQ(Strings(buf.data(), buf.size()), (std::vector<std::string>{"abc\n", "defgh\n"}));
    EXPECT_EQ(std::string(buf.data() + 11, 5), std::string(5, '\0')) << "the rest is zeroed";
}

TEST(MarkedText, ASmallBufferHoldsTheLinesThatFit) {
    struct Case {
        size_t size;
        size_t result;
        std::vector<std::string> lines;
    };
    // A line goes in whole or not at all, and the closing zero needs a byte too. In 12 bytes the
    // second line would leave none for it, so the result is 5 + 1 = 6. Size 0 still returns 1,
    // though nothing may be written.
    const Case cases[] = {
        {13, 13, {"abc\n", "defgh\n"}},
        {12, 6, {"abc\n"}},
        {6, 6, {"abc\n"}},
        {5, 1, {}},
        {0, 1, {}},
    };
    DataPtr d = TwoMarkedLines();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<char> buf(c.size + 1, 'x'); // one guard byte past the size given
        EXPECT_EQ(GetMarked(d->marks, d->ring, {buf.data(), c.size}), c.result);
        EXPECT_EQ(Strings(buf.data(), c.size), c.lines);
        EXPECT_EQ(buf[c.size], 'x') << "nothing written past the buffer";
    }
}

TEST(MarkedText, NothingMarked) {
    DataPtr d = TwoMarkedLines();
    // The extent stays set; shown alone decides. Unlike a buffer that is too small, no mark
    // returns 0 and writes not even the closing zero.
    d->marks.shown = 0;
    char buf[8] = "keep";
    EXPECT_EQ(MarkedSize(d->marks, d->ring), 0u);
    EXPECT_EQ(GetMarked(d->marks, d->ring, {buf, sizeof buf}), 0u);
    EXPECT_STREQ(buf, "keep");
}

// A mark dragged into the blank rows above the oldest line covers empty slots; they are
// skipped.
TEST(MarkedText, EmptySlotsInTheMarkAreSkipped) {
    DataPtr d = TwoMarkedLines();
    // The mark runs over slots 10237 to 10239, all empty, then 0 and 1, so both sizes equal those
    // of the two lines alone.
    d->marks.first = kRingSlots - 3;
    d->marks.last = 1;
    EXPECT_EQ(MarkedSize(d->marks, d->ring), 16u);
    std::vector<char> buf(16);
    EXPECT_EQ(GetMarked(d->marks, d->ring, {buf.data(), buf.size()}), 13u);
    EXPECT_EQ(Strings(buf.data(), buf.size()), (std::vector<std::string>{"abc\n", "defgh\n"}));
}

TEST(MarkedText, MarkAcrossTheWrapInOrder) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), kRingSlots + 3); // newest in slot 2
    d->marks.shown = 1;
    // first is the larger index but the older line: the walk is 10239, 0, 1, 2, and slots 0 to 2
    // hold the lines that overwrote line0 to line2.
    d->marks.first = kRingSlots - 1;
    d->marks.last = 2;
    size_t size = MarkedSize(d->marks, d->ring);
    std::vector<char> buf(size);
    GetMarked(d->marks, d->ring, {buf.data(), size});
    EXPECT_EQ(Strings(buf.data(), size), (std::vector<std::string>{"line10239\n", "line10240\n",
                                                                   "line10241\n", "line10242\n"}));
}

} // namespace
