// Carriage returns that overwrite: lines written and returned over ('\r' in a case is a return),
// wide characters half covered, marks, broken UTF-8 and raw controls, each case also written
// cut at every byte and byte by byte; the runs of the attributes beside the bytes.
#include "core/line_edit.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr CellOptions kUtf8{TextEncoding::Utf8, false, true};
constexpr CellOptions kRaw{TextEncoding::Utf8, true, true};
constexpr CellOptions kLatin1{TextEncoding::Latin1, false, true};

// One line written from start to end. The expected column counts cells, not bytes: "ab" and a wide
// character are five bytes but end at column 4.
struct Case {
    const char *what;
    std::string_view input; // '\r' is a return
    std::string_view text;
    uint32_t column;
    CellOptions options = kUtf8;
};

// Where one cell of a wide character is covered, a blank keeps the other: the wide character and
// b, returned over with x, read "x b" with the cursor at column 1. A literal is split where a hex
// escape would otherwise take the following letter as one more digit, as in "\xad" "b".
const Case kCases[] = {
    {"the start overwritten, the rest kept", "abc\rX", "Xbc", 1},
    {"a return alone changes nothing", "abc\r", "abc", 0},
    {"a longer line replaces it all", "abc\rxyzw", "xyzw", 4},
    {"a wide character losing its first half",
     "\xe4\xb8\xad"
     "b\rx",
     "x b", 1},
    {"... and then its second",
     "\xe4\xb8\xad"
     "b\rxy",
     "xyb", 2},
    {"a wide one over a narrow one and half a wide one", "ab\xe4\xb8\xad\rx\xe4\xb8\xad",
     "x\xe4\xb8\xad ", 3},
    {"a wide one over a narrow one and a wide one's first half", "a\xe4\xb8\xad\r\xe4\xb8\xad",
     "\xe4\xb8\xad ", 2},
    {"a wide one over two narrow ones", "abc\r\xe4\xb8\xad",
     "\xe4\xb8\xad"
     "c",
     2},
    {"a wide one past the end", "a\rxy\xe4\xb8\xad", "xy\xe4\xb8\xad", 4},
    {"a mark at column 0 is a cell", "ab\r\xcc\x81",
     "\xcc\x81"
     "b",
     1},
    {"a mark joins what was just written", "ab\rx\xcc\x81",
     "x\xcc\x81"
     "b",
     1},
    {"a mark on a half-covered wide one's new first cell", "\xe4\xb8\xad\rx\xcc\x81", "x\xcc\x81 ",
     1},
    {"marks go with the cell they sit on",
     "a\xcc\x81"
     "bc\rxy",
     "xyc", 2},
    {"two marks at column 0, then a letter",
     "abc\r\xcc\x81\xcc\xa3"
     "d",
     "\xcc\x81\xcc\xa3"
     "dc",
     2},
    {"a broken byte inside the line is stored as its Latin-1 character", "abc\r\xff",
     "\xc3\xbf"
     "bc",
     1},
    {"broken bytes never join the bytes around them into a character",
     "\xe4"
     "a\xad\rx\xb8",
     "x\xc2\xb8\xad", 2},
    {"a character cut off before a return is its bytes", "ab\xe4\rx", "xb\xc3\xa4", 1},
    {"a character cut over two writes is joined", "ab\xe4\xb8\xad", "ab\xe4\xb8\xad", 4},
    {"a lead byte that the next one shows broken stays as it came",
     "a\xcf\xda"
     "b",
     "a\xcf\xda"
     "b",
     4},
    {"appended bytes stay as they came",
     "a\xff"
     "b",
     "a\xff"
     "b",
     3},
    {"Latin-1: a byte a cell", "\xe4\xb8\xad\rx", "x\xb8\xad", 1, kLatin1},
    {"raw: a control's two cells",
     "a\x07"
     "b\rxyz",
     "xyzb", 3, kRaw},
    {"raw: a control over two letters", "abc\r\x07",
     "\x07"
     "c",
     2, kRaw},
    {"raw: a stray C1 byte keeps its two cells", "ab\xe4\x9b\r\x9b", "\xc2\x9b\xc3\xa4\xc2\x9b", 2,
     kRaw},
};

// The line after writing `input`, its segments between returns cut where `cuts` says.
LineEdit WriteCase(const Case &c, const std::vector<size_t> &cuts) {
    LineEdit e;
    e.options = c.options;
    size_t from = 0;
    std::vector<size_t> points = cuts;
    // The end of the input is the last cut, so an empty `cuts` writes it in one piece. The cuts
    // must be ascending, since each piece begins where the one before ended.
    points.push_back(c.input.size());
    for (size_t to : points) {
        const std::string_view piece = c.input.substr(from, to - from);
        size_t start = 0;
        // The loop runs one step past the last byte to write what follows the last return: for
        // "abc\rX" it writes "abc", returns, then writes "X".
        for (size_t i = 0; i <= piece.size(); ++i) {
            if (i == piece.size() || piece[i] == '\r') {
                LineWrite(e, piece.substr(start, i - start), TextAttr{});
                // The end of a piece is only a cut in the reading; a return there would send the
                // next piece back over column 0.
                if (i < piece.size())
                    LineReturn(e);
                start = i + 1;
            }
        }
        from = to;
    }
    return e;
}

// What must hold of a line after any writes, whatever its text.
void ExpectConsistent(const LineEdit &e) {
    EXPECT_TRUE(RunsValid(e.runs, e.text.size()));
    ASSERT_LE(e.cursor, e.text.size());
    const CellOptions o{e.options.encoding, e.options.raw, true};
    // At the end of the text no cell starts under the cursor. Before it, turning the cursor into a
    // column and back must give the same byte, or the cursor stands inside a character.
    if (e.cursor < e.text.size()) {
        EXPECT_EQ(ColumnToByte(e.text, o, LineCursorColumn(e)), e.cursor)
            << "the cursor stands at the start of a cell";
    }
}

TEST(LineEdit, ReturnsOverwriteCellByCellWhereverTheReadsCut) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        const LineEdit whole = WriteCase(c, {});
        EXPECT_EQ(whole.text, c.text);
        EXPECT_EQ(LineCursorColumn(whole), c.column);
        EXPECT_TRUE(whole.pending.empty());
        ExpectConsistent(whole);
        // Two pieces, neither empty. Cutting "ab" and a wide character at byte 3 leaves its first
        // byte waiting for the other two, and the result must not show the cut.
        for (size_t cut = 1; cut < c.input.size(); ++cut) {
            const LineEdit e = WriteCase(c, {cut});
            EXPECT_EQ(e.text, c.text) << "cut at " << cut;
            EXPECT_EQ(e.cursor, whole.cursor) << "cut at " << cut;
        }
        std::vector<size_t> bytes;
        for (size_t i = 1; i < c.input.size(); ++i)
            bytes.push_back(i);
        EXPECT_EQ(WriteCase(c, bytes).text, c.text) << "byte by byte";
    }
}

TEST(LineEdit, TheLinesEndWritesWhatACutLeftOver) {
    const struct {
        std::string_view input, text;
    } cases[] = {
        {"ab\xe4", "ab\xe4"}, // at the end as they came: a finished line shows them as Latin-1
        {"ab\xe4\xb8", "ab\xe4\xb8"},
        {"abc\rx\xe4", "x\xc3\xa4"
                       "c"}, // inside the line as characters
        {"abc\rx", "xbc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        Case run{"", c.input, c.text, 0};
        LineEdit e = WriteCase(run, {});
        LineFinish(e);
        EXPECT_EQ(e.text, c.text);
        EXPECT_TRUE(e.pending.empty());
        // Finishing moves the cursor to the end even after a return: in "abc\rx" it stands at 1
        // before LineFinish and at 3 after.
        EXPECT_EQ(e.cursor, e.text.size());
    }
}

TEST(LineEdit, ALineBegunFromTheRingHoldsBackItsCutOffEnd) {
    LineEdit e;
    // The two bytes after "ab" begin a character of three, so they wait in pending and the text
    // stops short of them; the next write brings the third and joins them.
    LineBegin(e, "ab\xe4\xb8", {});
    EXPECT_EQ(e.text, "ab");
    EXPECT_EQ(e.pending, "\xe4\xb8");
    LineWrite(e, "\xad!", TextAttr{});
    EXPECT_EQ(e.text, "ab\xe4\xb8\xad!");
}

TextAttr Attr(char letter) {
    TextAttr a;
    if (letter != '.')
        a.fgKind = COLOR_KIND_PALETTE, a.fg = letter == 'r' ? 1 : 2;
    return a;
}

// One letter for each byte, not each cell, so a green wide character reads "ggg". An attribute
// that is neither red nor green reads as '.'.
std::string Letters(const LineEdit &e) {
    std::string out;
    for (size_t i = 0; i < e.text.size(); ++i) {
        const TextAttr a = AttrAt(e.runs, i);
        out += a == Attr('r') ? 'r' : a == Attr('g') ? 'g' : '.';
    }
    return out;
}

// Each step writes its text in its colour, or returns ('\r').
TEST(LineEdit, TheRunsFollowTheBytesTheyColour) {
    // The letter beside a return is not used. A blank left by a half-covered character takes the
    // colour of the write that covered it, hence "ggr" for a green x over a red wide character and
    // b.
    const struct {
        const char *what;
        std::vector<std::pair<std::string_view, char>> steps;
        std::string_view text, letters;
    } cases[] = {
        {"overwritten in another colour", {{"abc", 'r'}, {"\r", 0}, {"x", 'g'}}, "xbc", "grr"},
        {"the blank of a half-covered wide one",
         {{"\xe4\xb8\xad"
           "b",
           'r'},
          {"\r", 0},
          {"x", 'g'}},
         "x b",
         "ggr"},
        {"fewer bytes over more",
         {{"\xe4\xb8\xad"
           "b",
           'r'},
          {"\r", 0},
          {"xy", 'g'}},
         "xyb",
         "ggr"},
        {"more bytes over fewer",
         {{"ab", 'r'}, {"\r", 0}, {"\xe4\xb8\xad", 'g'}},
         "\xe4\xb8\xad",
         "ggg"},
        {"plain over colour", {{"ab", 'r'}, {"\r", 0}, {"xy", '.'}}, "xy", ".."},
        {"the middle", {{"abcd", '.'}, {"\r", 0}, {"x", '.'}, {"yz", 'g'}}, "xyzd", ".gg."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LineEdit e;
        for (const auto &[text, letter] : c.steps) {
            if (text == "\r")
                LineReturn(e);
            else
                LineWrite(e, text, Attr(letter));
        }
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(Letters(e), c.letters);
        // A line with no coloured byte must hold no runs at all; Letters could not tell a leftover
        // plain run from none.
        if (std::string_view(c.letters).find_first_not_of('.') == std::string_view::npos) {
            EXPECT_TRUE(e.runs.empty());
        }
        ExpectConsistent(e);
    }
}

TEST(LineEdit, APieceWithTheFiltersChangesColoursEachPart) {
    LineEdit e;
    // Each change gives a byte offset and the attribute from there on; bytes before the first
    // change take the attribute passed to LineWrite. So ab is plain, cd red and ef green.
    const AttrChange changes[] = {{2, Attr('r')}, {4, Attr('g')}};
    LineWrite(e, "abcdef", Attr('.'), changes);
    EXPECT_EQ(Letters(e), "..rrgg");
    LineReturn(e);
    const AttrChange one[] = {{1, Attr('.')}};
    LineWrite(e, "xyz", Attr('r'), one);
    EXPECT_EQ(e.text, "xyzdef");
    // x takes the red passed in, yz the plain one from offset 1 on, and def keeps the red and
    // greens of the first write.
    EXPECT_EQ(Letters(e), "r..rgg");
}

} // namespace
