// The run lists of lines, written as one letter an attribute a byte ('.' plain, r red, g green,
// b bold), after appends, splices, cuts and slices; the cap on runs and what stays within it.
#include "core/text_attrs.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

// A letter outside the four cases, '.' included, falls through to the default attribute, so a
// mistyped letter in a table reads as plain text and raises no error.
TextAttr Attr(char letter) {
    TextAttr a;
    switch (letter) {
    case 'r': a.fgKind = COLOR_KIND_PALETTE, a.fg = 1; break;
    case 'g': a.fgKind = COLOR_KIND_PALETTE, a.fg = 2; break;
    case 'b': a.flags = ATTR_BOLD; break;
    case 'x': a.fgKind = COLOR_KIND_RGB, a.fg = 0x123456; break;
    default: break;
    }
    return a;
}

// Inverts Attr by building the attribute of each known letter and comparing whole records.
char Letter(TextAttr a) {
    for (char c : std::string_view(".rgbx"))
        if (Attr(c) == a)
            return c;
    // Reached by combinations that no letter stands for, such as bold red. No expected string
    // contains '?', so such an attribute fails the comparison that uses it.
    return '?';
}

// Runs built byte by byte, so by the append rules.
AttrRuns Runs(std::string_view letters) {
    // The loop index doubles as the length of the line so far, which is what AppendRun takes as
    // its second argument; each byte is then an append of length 1.
    AttrRuns runs;
    for (size_t i = 0; i < letters.size(); ++i)
        AppendRun(runs, i, 1, Attr(letters[i]));
    return runs;
}

// The length has to be passed in because a run stores only its start and the last one reaches to
// the end of the line: "rr" and "rrrr" both give the single run {0, r}.
std::string Letters(const AttrRuns &runs, size_t length) {
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so cannot
    // be used in a function that returns a string.
    EXPECT_TRUE(RunsValid(runs, length)) << "runs of a line of " << length;
    std::string out;
    for (size_t i = 0; i < length; ++i)
        out += Letter(AttrAt(runs, i));
    return out;
}

TEST(TextAttrs, TheRecordIsSmall) {
    EXPECT_EQ(sizeof(TextAttr), 8u);
    EXPECT_EQ(sizeof(AttrRun), 12u);
    EXPECT_TRUE(IsPlainAttr(TextAttr{}));
    TextAttr rgb;
    rgb.fgKind = COLOR_KIND_RGB, rgb.fg = 0xFFFFFF, rgb.bgKind = COLOR_KIND_RGB, rgb.bg = 0xABCDEF;
    rgb.flags = ATTR_ALL;
    EXPECT_TRUE(AttrValid(rgb));
    EXPECT_EQ(rgb.fg, 0xFFFFFFu) << "24 bits hold a colour";
    TextAttr bad;
    // Palette indexes end at 255, so 256 is the first value out of range, although the field
    // itself can hold it.
    bad.fgKind = COLOR_KIND_PALETTE, bad.fg = 256;
    EXPECT_FALSE(AttrValid(bad));
    // Starts again from a plain record so that the background kind is the only thing left for
    // AttrValid to reject.
    bad = TextAttr{};
    bad.bgKind = 3;
    EXPECT_FALSE(AttrValid(bad));
}

TEST(TextAttrs, AppendsMakeNoRunsForPlainTextAndMergeEqualNeighbours) {
    EXPECT_TRUE(Runs("......").empty()) << "a line with no colour costs nothing";
    EXPECT_EQ(Runs("rrrr"), (AttrRuns{{0, Attr('r')}}));
    // Once a line has any colour, its plain stretches need runs too: the one at 0 covers the bytes
    // before the red, and the one at 4 ends the red.
    EXPECT_EQ(Runs("..rr.."), (AttrRuns{{0, Attr('.')}, {2, Attr('r')}, {4, Attr('.')}}));
    AttrRuns runs;
    AppendRun(runs, 0, 0, Attr('r'));
    EXPECT_TRUE(runs.empty()) << "nothing appended, nothing changes";
}

TEST(TextAttrs, AppendsFollowTheChangesOfAPiece) {
    const struct {
        std::string_view before;
        size_t added;
        char start;
        // Offsets count from the start of the added piece, not of the line. With "rr" before and
        // changes at 1 and 3, byte 2 keeps the start attribute, bytes 3 and 4 turn green and byte
        // 5 is plain. A change at 0 replaces the start attribute before it covers a byte.
        std::vector<AttrChange> changes;
        std::string_view after;
    } cases[] = {
        {"", 4, '.', {}, "...."},
        {"..", 4, 'r', {}, "..rrrr"},
        {"rr", 4, 'r', {{1, Attr('g')}, {3, Attr('.')}}, "rrrgg."},
        {"", 3, '.', {{0, Attr('b')}}, "bbb"},
        // Changes at the end or past it are the next piece's.
        {"", 2, 'r', {{2, Attr('g')}, {5, Attr('b')}}, "rr"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.after)));
        AttrRuns runs = Runs(c.before);
        AppendRuns(runs, c.before.size(), c.added, Attr(c.start), c.changes);
        EXPECT_EQ(Letters(runs, c.before.size() + c.added), c.after);
    }
}

TEST(TextAttrs, SplicesReplaceBytesAndMoveWhatFollows) {
    const struct {
        const char *what;
        std::string_view line;
        // Bytes from begin up to but not including end are replaced by this many new ones, all
        // with the one attribute. The end may lie beyond the line.
        size_t begin, end, replacement;
        char attr;
        std::string_view after;
    } cases[] = {
        {"overwrite inside a run", "rrrrrr", 2, 4, 2, 'g', "rrggrr"},
        {"overwrite across runs", "rrrggg", 2, 4, 2, 'b', "rrbbgg"},
        {"a shorter replacement", "rr...g", 1, 5, 1, 'b', "rbg"},
        {"a longer one", "r.g", 1, 2, 3, 'b', "rbbbg"},
        {"at the start", "..rr", 0, 1, 1, 'g', "g.rr"},
        {"past the end", "rrr", 1, 9, 4, 'g', "rgggg"},
        {"at the end: an append", "rrr", 3, 3, 2, 'g', "rrrgg"},
        {"taking out", "rggr", 1, 3, 0, '.', "rr"},
        {"plain over all the colour", "..rr..", 2, 4, 2, '.', "......"},
        {"equal to its neighbours", "rr.rr", 2, 3, 1, 'r', "rrrrr"},
        {"into an empty line", "", 0, 0, 2, 'b', "bb"},
        {"everything taken out", "rgb", 0, 3, 0, 'r', ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AttrRuns runs = Runs(c.line);
        SpliceRuns(runs, c.line.size(), c.begin, c.end, c.replacement, Attr(c.attr));
        // Repeats the clamping expected of SpliceRuns to work out the new length. For "rrr" with 1
        // to 9 replaced by 4 bytes, end becomes 3, two bytes go, and the length is 3 - 2 + 4 = 5.
        const size_t end = std::min(c.end, c.line.size());
        EXPECT_EQ(Letters(runs, c.line.size() - (end - std::min(c.begin, end)) + c.replacement),
                  c.after);
        // Letters gives '.' for an empty list as well as for a plain run, so the list itself is
        // checked. An empty result also finds no coloured letter and takes this branch.
        if (c.after.find_first_not_of('.') == std::string_view::npos) {
            EXPECT_TRUE(runs.empty()) << "a plain line keeps no runs";
        }
    }
}

TEST(TextAttrs, CutsAndSlicesKeepTheAttributesOfTheirBytes) {
    const struct {
        std::string_view line;
        size_t begin, end;
        std::string_view slice;
    } cases[] = {
        {"rrggbb", 0, 6, "rrggbb"}, {"rrggbb", 1, 5, "rggb"}, {"rrggbb", 2, 4, "gg"},
        {"..rr..", 4, 6, ".."},     {"..rr..", 0, 2, ".."},   {"rg", 1, 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)) + " " + std::to_string(c.begin) +
                     "-" + std::to_string(c.end));
        // The slice is read from index 0, so its runs must be rebased: bytes 1 to 5 of "rrggbb"
        // start with a red run at 0, not at 1.
        EXPECT_EQ(Letters(SliceRuns(Runs(c.line), c.begin, c.end), c.end - c.begin), c.slice);
        AttrRuns cut = Runs(c.line);
        // A cut keeps the front of the line and drops the bytes from end on, so begin plays no
        // part here.
        CutRuns(cut, c.end);
        EXPECT_EQ(Letters(cut, c.end), c.line.substr(0, c.end));
    }
}

TEST(TextAttrs, RunIndexFindsTheRunOfEachByte) {
    const AttrRuns runs = Runs("..rrrg");
    // The runs start at 0, 2 and 5. The seventh entry asks for byte 6, one past the end, which
    // still gives the last run.
    const size_t index[] = {0, 0, 1, 1, 1, 2, 2};
    for (size_t i = 0; i < std::size(index); ++i)
        EXPECT_EQ(RunIndexAt(runs, i), index[i]) << i;
    // With no runs the answer is 0 as well, which is not an element of the list, so a caller has
    // to check for an empty list before indexing.
    EXPECT_EQ(RunIndexAt(AttrRuns{}, 5), 0u);
}

// A line that changes colour at every byte keeps 256 runs; what comes after takes the last
// run's attribute, so its memory is bounded whatever the debugger sends.
TEST(TextAttrs, ALineKeepsAtMostTheCapOfRuns) {
    // Red and green alternate, so no two neighbours merge and each byte asks for a run of its own.
    std::string letters;
    for (size_t i = 0; i < 1000; ++i)
        letters += "rg"[i % 2];
    AttrRuns runs = Runs(letters);
    ASSERT_EQ(runs.size(), kMaxRunsPerLine);
    EXPECT_TRUE(RunsValid(runs, letters.size()));
    // The last run kept starts at byte 255 and covers the remaining 745 bytes.
    const TextAttr last = runs.back().attr;
    EXPECT_EQ(AttrAt(runs, 999), last);
    EXPECT_EQ(AttrAt(runs, 254), Attr("rg"[254 % 2])) << "the runs before the cap are kept";
    // Splices in the middle keep to the cap too.
    for (size_t i = 0; i < 300; ++i)
        SpliceRuns(runs, letters.size(), 3 * i, 3 * i + 1, 1, Attr('b'));
    // Each splice swaps one byte for one byte, so the length stays 1000. Up to byte 252 a splice
    // only recolours a run of one byte; at i = 85 it hits byte 255, the front of the long last
    // run, and splitting that would need a 257th run.
    EXPECT_LE(runs.size(), kMaxRunsPerLine);
    EXPECT_TRUE(RunsValid(runs, letters.size()));
}

} // namespace
