// The scrollback ring: appending, joining, the backspace filter, wrap-around and erase.
#include "display_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(Ring, NewDisplayHoldsOneEmptyLine) {
    DataPtr d = MakeDisplay();
    EXPECT_EQ(d->ring.lineCount, 1u);
    EXPECT_EQ(d->ring.newest, 0u);
    EXPECT_EQ(d->view.bottom, 0u);
    EXPECT_EQ(Slot(d.get(), 0), "");
    EXPECT_EQ(d->ring.line(1), nullptr);
    EXPECT_EQ(d->ring.line(kRingSlots - 1), nullptr);
}

TEST(Ring, PiecesJoinUntilALineFeed) {
    DataPtr d = MakeDisplay();
    Append(d.get(), "abc");
    EXPECT_EQ(d->ring.lineCount, 1u) << "the first text joins the empty line";
    Append(d.get(), "def\n");
    Append(d.get(), "x\n");
    EXPECT_EQ(d->ring.lineCount, 2u);
    EXPECT_EQ(Slot(d.get(), 0), "abcdef\n");
    EXPECT_EQ(Slot(d.get(), 1), "x\n");
    EXPECT_EQ(d->ring.newest, 1u);
    EXPECT_EQ(d->view.bottom, 1u);
    EXPECT_EQ(ShownLength(d->ring.line(0)), 6u);
}

TEST(Ring, AppendReportsWhatTheViewMustShow) {
    DataPtr d = MakeDisplay();
    EXPECT_EQ(AppendText(d.get(), HeapText("ab")), AppendResult::NewestChanged);
    EXPECT_EQ(AppendText(d.get(), HeapText("c\n")), AppendResult::NewestChanged);
    EXPECT_EQ(AppendText(d.get(), HeapText("d")), AppendResult::NewLine);
    EXPECT_EQ(AppendText(d.get(), HeapText("\n")), AppendResult::NewestChanged);
}

struct FilterCase {
    std::string_view input;
    std::string_view output;
};
constexpr FilterCase kFilterCases[] = {
    {"plain\n", "plain\n"}, {"ab\b\bc\n", "c\n"}, {"\bx\n", "x\n"},  {"\b\b\bx", "x"},
    {"a\b\b\bz", "z"},      {"abc\b", "ab"},      {"a\bb\bc\b", ""}, {"\b", ""},
    {"ab\b\b\b\b", ""},     {"x\n\b", "x"}, // a backspace after the line feed removes it
};

TEST(Ring, ApplyBackspacesRules) {
    for (const FilterCase &c : kFilterCases) {
        SCOPED_TRACE(std::string(c.input));
        std::string text(c.input);
        size_t len = ApplyBackspaces(text.data());
        EXPECT_EQ(std::string(text.c_str()), c.output);
        EXPECT_EQ(len, c.output.size());
    }
}

// Each case feeds pieces to a new display and expects its lines, oldest first.
struct JoinCase {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
};

TEST(Ring, BackspacesInJoinedAndNewLines) {
    const JoinCase cases[] = {
        {{"ab\b\bc\n"}, {"c\n"}},
        {{"\bx\n"}, {"x\n"}},
        {{"abc", "\b\n"}, {"ab\n"}},                  // a later piece reaches an earlier one
        {{"abc", "\b\b\b\b\bq\n"}, {"q\n"}},          // but never past the line's start
        {{"one\n", "\b\btwo\n"}, {"one\n", "two\n"}}, // nor into the previous line
        {{"ab", "\b", "\b", "c", "\n"}, {"c\n"}},
    };
    for (const JoinCase &c : cases) {
        SCOPED_TRACE(c.pieces.front());
        DataPtr d = MakeDisplay();
        for (const std::string &p : c.pieces)
            Append(d.get(), p);
        EXPECT_EQ(RingLines(d.get()), c.lines);
    }
}

TEST(Ring, FullRingDropsTheOldestLineAndWraps) {
    DataPtr d = MakeDisplay();
    AppendLines(d.get(), kRingSlots);
    ASSERT_EQ(d->ring.lineCount, kRingSlots);
    ASSERT_EQ(d->ring.newest, kRingSlots - 1);
    EXPECT_EQ(Slot(d.get(), 0), "line0\n");

    Append(d.get(), "wrapped\n");
    EXPECT_EQ(d->ring.lineCount, kRingSlots);
    EXPECT_EQ(d->ring.newest, 0u);
    EXPECT_EQ(d->view.bottom, 0u);
    EXPECT_EQ(Slot(d.get(), 0), "wrapped\n") << "the oldest line's slot is reused";
    EXPECT_EQ(Slot(d.get(), 1), "line1\n") << "now the oldest";
    std::vector<std::string> lines = RingLines(d.get());
    EXPECT_EQ(lines.front(), "line1\n");
    EXPECT_EQ(lines.back(), "wrapped\n");
}

TEST(Ring, ReviewModeFreezesTheView) {
    DataPtr d = MakeDisplay();
    AppendLines(d.get(), 50);
    d->view.reviewMode = 1;
    d->view.bottom = 40;
    d->view.reviewOffset = 9;
    AppendLines(d.get(), 5, "more");
    Append(d.get(), "partial");
    Append(d.get(), " rest");
    EXPECT_EQ(d->view.bottom, 40u);
    EXPECT_EQ(d->view.reviewOffset, 9u);
    EXPECT_EQ(d->ring.lineCount, 56u);
    EXPECT_EQ(Slot(d.get(), d->ring.newest), "partial rest");
}

TEST(Ring, EraseEmptiesTheRingAndLeavesReviewModeAlone) {
    DataPtr d = MakeDisplay();
    AppendLines(d.get(), 300);
    d->view.reviewMode = 1;
    d->view.reviewOffset = 20;
    d->view.bottom = SlotMinus(d->ring.newest, 20);
    d->marks.shown = 1;
    d->marks.first = 3;
    d->marks.last = 9;
    d->marks.anchor = 9;
    EraseDisplay(d.get());
    EXPECT_EQ(d->ring.lineCount, 1u);
    EXPECT_EQ(d->ring.newest, 0u);
    EXPECT_EQ(d->view.bottom, 0u);
    EXPECT_EQ(d->view.reviewOffset, 0u);
    EXPECT_EQ(d->view.reviewMode, 1u);
    EXPECT_EQ(d->marks.shown, 0u);
    EXPECT_EQ(d->marks.first + d->marks.last + d->marks.anchor, 0u);
    EXPECT_EQ(Slot(d.get(), 0), "");
    for (uint32_t s = 1; s < kRingSlots; ++s)
        ASSERT_EQ(d->ring.line(s), nullptr) << s;
    Append(d.get(), "after\n");
    EXPECT_EQ(RingLines(d.get()), std::vector<std::string>{"after\n"});
}

TEST(Ring, FloodKeepsTheLast10240LinesInOrder) {
    DataPtr d = MakeDisplay();
    const int total = 100000;
    AppendLines(d.get(), total);
    ASSERT_EQ(d->ring.lineCount, kRingSlots);
    std::vector<std::string> lines = RingLines(d.get());
    for (uint32_t i = 0; i < kRingSlots; ++i)
        ASSERT_EQ(lines[i], "line" + std::to_string(total - kRingSlots + i) + "\n") << i;
}

// A line longer than the store keeps its first kLineBytes - 2 characters and its line feed,
// so the next text still starts a new line.
TEST(Ring, LongLinesAreCutButStillEnd) {
    const size_t cut = kLineBytes - 2;
    struct Case {
        const char *name;
        size_t pieceSize;
    };
    const Case cases[] = {{"one piece", 1 << 20}, {"4 KiB pieces", 4096}, {"1 byte pieces", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataPtr d = MakeDisplay();
        const size_t total = 1 << 20;
        std::string piece(c.pieceSize, 'a');
        for (size_t sent = 0; sent < total; sent += c.pieceSize)
            Append(d.get(), piece);
        ASSERT_EQ(std::strlen(d->ring.line(0)), cut);
        Append(d.get(), "\b\bzz\n");
        Append(d.get(), "next\n");
        ASSERT_EQ(d->ring.lineCount, 2u);
        std::string first(d->ring.line(0));
        EXPECT_EQ(first.size(), cut + 1);
        EXPECT_EQ(first.substr(cut - 3), "azz\n");
        EXPECT_EQ(Slot(d.get(), 1), "next\n");
    }
}

TEST(Ring, OneHugeCompleteTextIsCutToo) {
    DataPtr d = MakeDisplay();
    Append(d.get(), "first\n");
    Append(d.get(), std::string(1 << 20, 'b') + "\n");
    ASSERT_EQ(d->ring.lineCount, 2u);
    EXPECT_EQ(std::strlen(d->ring.line(1)), kLineBytes - 1);
    EXPECT_EQ(d->ring.line(1)[kLineBytes - 2], '\n');
    Append(d.get(), "third\n");
    EXPECT_EQ(Slot(d.get(), 2), "third\n");
}

// The display stores a batch's pieces by copying them (the batch keeps its buffer); that way
// must store exactly what handing over a heap string stores, whatever the pieces hold:
// backspaces, zero bytes, line feeds, and lines that cross the store's limit.
TEST(Ring, CopiedPiecesAreStoredAsHandedOverOnes) {
    std::mt19937 rng(99);
    const char alphabet[] = {'a', 'b', '\b', '\n', '\0', ' '};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        DataPtr copied = MakeDisplay(), handed = MakeDisplay();
        for (int p = 0; p < 300; ++p) {
            std::string piece;
            const size_t n = rng() % 8 == 0 ? kLineBytes - 40 + rng() % 80 : rng() % 20;
            const bool plain = rng() % 2; // mostly one letter: runs without special bytes
            for (size_t i = 0; i < n; ++i)
                piece.push_back(plain && rng() % 16 ? 'q' : alphabet[rng() % sizeof alphabet]);
            AppendPiece(copied.get(), piece);
            AppendText(handed.get(), HeapText(piece.substr(0, piece.find('\0'))));
        }
        ASSERT_EQ(RingLines(copied.get()), RingLines(handed.get()));
        ASSERT_EQ(copied->ring.newestLength, handed->ring.newestLength);
        ASSERT_EQ(copied->ring.newestLineFeeds, handed->ring.newestLineFeeds);
    }
}

// A flood reuses the slots' allocations: once the ring is full, lines that fit a slot go
// into the memory its last line had. A slot whose line was long gives that room back.
TEST(Ring, AFullRingReusesItsSlotsAllocations) {
    DataPtr d = MakeDisplay();
    for (uint32_t i = 0; i < kRingSlots; ++i)
        AppendPiece(d.get(), "first pass line " + std::to_string(i) + "\n");
    const std::vector<char *> before(d->ring.lines.begin(), d->ring.lines.end());
    for (uint32_t i = 0; i < kRingSlots; ++i)
        AppendPiece(d.get(), "second pass " + std::to_string(i) + "\n");
    size_t kept = 0;
    for (uint32_t s = 0; s < kRingSlots; ++s)
        kept += d->ring.line(s) == before[s];
    EXPECT_EQ(kept, size_t(kRingSlots));
    std::vector<std::string> lines = RingLines(d.get());
    EXPECT_EQ(lines.front(), "second pass 0\n");
    EXPECT_EQ(lines.back(), "second pass " + std::to_string(kRingSlots - 1) + "\n");

    // A long line in the newest slot, then a ring's worth of short lines: when that slot
    // comes round again, its allocation shrinks to suit the short line.
    AppendPiece(d.get(), std::string(30000, 'L') + "\n");
    const uint32_t longSlot = d->ring.newest;
    EXPECT_GE(d->ring.capacity[longSlot], 30000u);
    for (uint32_t i = 0; i < kRingSlots; ++i)
        AppendPiece(d.get(), "short\n");
    EXPECT_LT(d->ring.capacity[longSlot], 1024u);
    EXPECT_EQ(Slot(d.get(), longSlot), "short\n");
}

// Whatever arrives, the ring's rules hold: only the newest line may lack a line feed, no
// stored line holds a backspace or exceeds the line store, and the count fits the ring.
TEST(Ring, RandomBytesKeepTheRingConsistent) {
    std::mt19937 rng(1234);
    DataPtr d = MakeDisplay();
    for (int i = 0; i < 30000; ++i) {
        size_t n = rng() % 200;
        std::string text;
        for (size_t k = 0; k < n; ++k) {
            char c = char(1 + rng() % 255);
            if (rng() % 8 == 0)
                c = rng() % 2 ? '\n' : '\b';
            text += c;
        }
        Append(d.get(), text);
    }
    ASSERT_LE(d->ring.lineCount, kRingSlots);
    ASSERT_GE(d->ring.lineCount, 1u);
    uint32_t s = d->ring.newest;
    for (uint32_t i = 0; i < d->ring.lineCount; ++i, s = SlotBefore(s)) {
        ASSERT_NE(d->ring.line(s), nullptr) << i;
        size_t len = std::strlen(d->ring.line(s));
        ASSERT_LT(len, kLineBytes);
        ASSERT_EQ(std::strchr(d->ring.line(s), '\b'), nullptr);
        if (i > 0) {
            ASSERT_NE(std::strchr(d->ring.line(s), '\n'), nullptr) << "only the newest is open";
        }
    }
    EXPECT_EQ(d->ring.newestLength, std::strlen(d->ring.line(d->ring.newest)));
    if (d->ring.lineCount < kRingSlots) {
        EXPECT_EQ(d->ring.line(s), nullptr);
    }
}

// The newest line that shows anything, of the newest two, without its line feed.
TEST(Ring, NewestShownTextLooksAtTheTwoNewestLines) {
    struct Case {
        std::vector<std::string> pieces;
        std::string shown;
    };
    const Case cases[] = {
        {{}, ""},
        {{"abc\n"}, "abc"},
        {{"abc\n", "prompt> "}, "prompt> "},
        {{"abc\n", "\n"}, "abc"},
        {{"abc\n", "\n", "\n"}, ""},
        {{"abc\n", "\n", "x"}, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pieces.empty() ? std::string("nothing") : c.pieces.back());
        DataPtr d = MakeDisplay();
        for (const std::string &p : c.pieces)
            Append(d.get(), p);
        EXPECT_EQ(NewestShownText(d->ring), c.shown);
    }
}

TEST(Ring, SlotArithmeticWraps) {
    EXPECT_EQ(SlotBefore(0), kRingSlots - 1);
    EXPECT_EQ(SlotAfter(kRingSlots - 1), 0u);
    EXPECT_EQ(SlotMinus(2, 4), kRingSlots - 2);
    EXPECT_EQ(SlotPlus(kRingSlots - 1, 3), 2u);
    EXPECT_EQ(SlotMinus(5, 3 * kRingSlots + 1), 4u);
}

} // namespace
