// The cells of lines in UTF-8 and Latin-1, finished and not, shown raw and not; the columns of
// bytes and the bytes of columns on them, the fast paths over ASCII against the cells.
#include "core/text_cells.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

// For failure messages; found by argument lookup, so beside Cell in the global namespace.
static std::ostream &operator<<(std::ostream &o, const Cell &c) {
    // The casts make width and kind print as numbers: a byte-sized integer would be written as a
    // character, and a scoped enum has no output operator. The stream goes back to decimal so that
    // later numbers are not printed in hex.
    return o << "{" << c.begin << "," << c.end << "," << c.marks << ", w" << int(c.width) << ", k"
             << int(c.kind) << ", U+" << std::hex << uint32_t(c.cp) << std::dec << "}";
}

namespace {

using CK = CellKind;

// The expected form of a cell. Bytes begin to marks hold the base character and marks to end what
// sits on it, so marks equals end when nothing does. For broken or held-back bytes, cp is the
// first byte's value rather than a code point.
struct Want {
    uint32_t begin, end, marks;
    uint8_t width;
    CellKind kind;
    char32_t cp;
};

// Compares a Cell on the left with a Want on the right, the order in which EXPECT_EQ receives them
// below.
bool operator==(const Cell &c, const Want &w) {
    return c.begin == w.begin && c.end == w.end && c.marks == w.marks && c.width == w.width &&
           c.kind == w.kind && c.cp == w.cp;
}

// The two flags are raw, then finished. Latin-1 has no open variant here because each byte is a
// whole character there, so the end of a line never has to wait for more bytes.
constexpr CellOptions kUtf8{TextEncoding::Utf8, false, true};
constexpr CellOptions kUtf8Open{TextEncoding::Utf8, false, false};
constexpr CellOptions kUtf8Raw{TextEncoding::Utf8, true, true};
constexpr CellOptions kLatin1{TextEncoding::Latin1, false, true};
constexpr CellOptions kLatin1Raw{TextEncoding::Latin1, true, true};

struct CellCase {
    const char *what;
    // Built from a plain literal, the view ends at the first zero byte, so a case containing NUL
    // would need an explicit length.
    std::string_view line;
    CellOptions options;
    std::vector<Want> cells;
};

// Some literals are split in two because a hex escape swallows each hex digit after it: "\xad"
// directly followed by an 'a' would be read as one escape. In the offsets, a wide base with two
// marks has its base in bytes 0 to 3 and the marks in 3 to 7, giving {0, 7, 3} with the width of
// the base alone.
const CellCase kCellCases[] = {
    {"an empty line has no cells", "", kUtf8, {}},
    {"ASCII, a cell a byte",
     "ab",
     kUtf8,
     {{0, 1, 1, 1, CK::Char, 'a'}, {1, 2, 2, 1, CK::Char, 'b'}}},
    {"a two-byte character",
     "\xc3\xa9!",
     kUtf8,
     {{0, 2, 2, 1, CK::Char, 0xE9}, {2, 3, 3, 1, CK::Char, '!'}}},
    {"a wide character takes two columns",
     "\xe4\xb8\xad"
     "a",
     kUtf8,
     {{0, 3, 3, 2, CK::Char, 0x4E2D}, {3, 4, 4, 1, CK::Char, 'a'}}},
    {"an emoji", "\xf0\x9f\x98\x80", kUtf8, {{0, 4, 4, 2, CK::Char, 0x1F600}}},
    {"a combining mark sits on its base",
     "e\xcc\x81x",
     kUtf8,
     {{0, 3, 1, 1, CK::Char, 'e'}, {3, 4, 4, 1, CK::Char, 'x'}}},
    {"two marks on a wide base",
     "\xe4\xb8\xad\xcc\x81\xcc\xa3",
     kUtf8,
     {{0, 7, 3, 2, CK::Char, 0x4E2D}}},
    {"a mark at the start of a line has a cell of its own",
     "\xcc\x81\xcc\xa3"
     "a",
     kUtf8,
     {{0, 4, 2, 1, CK::Char, 0x301}, {4, 5, 5, 1, CK::Char, 'a'}}},
    {"zero-width characters join the cell before",
     "a\xe2\x80\x8b\xef\xbb\xbf"
     "b",
     kUtf8,
     {{0, 7, 1, 1, CK::Char, 'a'}, {7, 8, 8, 1, CK::Char, 'b'}}},
    {"a mark sits on a broken byte too", "\xff\xcc\x81", kUtf8, {{0, 3, 1, 1, CK::Byte, 0xFF}}},
    {"a byte that begins nothing",
     "\xff"
     "a",
     kUtf8,
     {{0, 1, 1, 1, CK::Byte, 0xFF}, {1, 2, 2, 1, CK::Char, 'a'}}},
    {"a lead byte cut by another byte",
     "\xe4\xb8"
     "a",
     kUtf8,
     {{0, 1, 1, 1, CK::Byte, 0xE4}, {1, 2, 2, 1, CK::Byte, 0xB8}, {2, 3, 3, 1, CK::Char, 'a'}}},
    {"an overlong slash",
     "\xc0\xaf",
     kUtf8,
     {{0, 1, 1, 1, CK::Byte, 0xC0}, {1, 2, 2, 1, CK::Byte, 0xAF}}},
    {"a surrogate",
     "\xed\xa0\x80",
     kUtf8,
     {{0, 1, 1, 1, CK::Byte, 0xED}, {1, 2, 2, 1, CK::Byte, 0xA0}, {2, 3, 3, 1, CK::Byte, 0x80}}},
    {"beyond U+10FFFF",
     "\xf4\x90\x80\x80",
     kUtf8,
     {{0, 1, 1, 1, CK::Byte, 0xF4},
      {1, 2, 2, 1, CK::Byte, 0x90},
      {2, 3, 3, 1, CK::Byte, 0x80},
      {3, 4, 4, 1, CK::Byte, 0x80}}},
    {"a finished line shows a cut-off end byte by byte",
     "a\xe4\xb8",
     kUtf8,
     {{0, 1, 1, 1, CK::Char, 'a'}, {1, 2, 2, 1, CK::Byte, 0xE4}, {2, 3, 3, 1, CK::Byte, 0xB8}}},
    {"an unfinished line holds it back",
     "a\xe4\xb8",
     kUtf8Open,
     {{0, 1, 1, 1, CK::Char, 'a'}, {1, 3, 3, 0, CK::Pending, 0xE4}}},
    {"... also the start of a mark",
     "e\xcc",
     kUtf8Open,
     {{0, 1, 1, 1, CK::Char, 'e'}, {1, 2, 2, 0, CK::Pending, 0xCC}}},
    {"... but not what is broken already",
     "\xe4"
     "a",
     kUtf8Open,
     {{0, 1, 1, 1, CK::Byte, 0xE4}, {1, 2, 2, 1, CK::Char, 'a'}}},
    {"controls are one cell unless raw",
     "\x07\t\x7f\xc2\x9b",
     kUtf8,
     {{0, 1, 1, 1, CK::Char, 7},
      {1, 2, 2, 1, CK::Char, 9},
      {2, 3, 3, 1, CK::Char, 0x7F},
      {3, 5, 5, 1, CK::Char, 0x9B}}},
    {"raw: controls as two cells, the line feed as one",
     "a\x1b[\n\x7f",
     kUtf8Raw,
     {{0, 1, 1, 1, CK::Char, 'a'},
      {1, 2, 2, 2, CK::Control, 0x1B},
      {2, 3, 3, 1, CK::Char, '['},
      {3, 4, 4, 1, CK::Char, '\n'},
      {4, 5, 5, 2, CK::Control, 0x7F}}},
    {"raw: a C1 control, and a stray byte that is one in Latin-1",
     "\xc2\x9b\x9b\xa0",
     kUtf8Raw,
     {{0, 2, 2, 2, CK::Control, 0x9B},
      {2, 3, 3, 2, CK::Control, 0x9B},
      {3, 4, 4, 1, CK::Byte, 0xA0}}},
    {"Latin-1: a byte a character",
     "\xc3\xa9\xcc\x81",
     kLatin1,
     {{0, 1, 1, 1, CK::Char, 0xC3},
      {1, 2, 2, 1, CK::Char, 0xA9},
      {2, 3, 3, 1, CK::Char, 0xCC},
      {3, 4, 4, 1, CK::Char, 0x81}}},
    {"Latin-1 raw: C0 and DEL as two cells, 0x80 to 0x9F as one",
     "\x01\x7f\x9b",
     kLatin1Raw,
     {{0, 1, 1, 2, CK::Control, 1}, {1, 2, 2, 2, CK::Control, 0x7F}, {2, 3, 3, 1, CK::Char, 0x9B}}},
};

TEST(TextCells, EachLineGivesItsCells) {
    for (const CellCase &c : kCellCases) {
        SCOPED_TRACE(c.what);
        const std::vector<Cell> cells = LineCells(c.line, c.options);
        // Must stop the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(cells.size(), c.cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(cells[i], c.cells[i]) << "cell " << i;
    }
}

// The second character lies 0x40 away from the control: 0x07 + 0x40 is 'G', while C1 goes down,
// 0x9B - 0x40 being '['. DEL is 0x7F with that bit cleared, 0x3F or '?'. ESC and 0x9B therefore
// share the '[' and differ only in the first character.
TEST(TextCells, ControlsShowAsACaretOrForC1ATilde) {
    const struct {
        char32_t cp;
        char first, second;
    } cases[] = {
        {0x00, '^', '@'}, {0x07, '^', 'G'}, {0x1B, '^', '['}, {0x0D, '^', 'M'}, {0x1F, '^', '_'},
        {0x7F, '^', '?'}, {0x80, '~', '@'}, {0x9B, '~', '['}, {0x9F, '~', '_'},
    };
    for (const auto &c : cases) {
        const ControlForm f = ControlShown(c.cp);
        // Both characters are joined into a string so that a failure prints the whole form at
        // once.
        EXPECT_EQ(std::string({f.first, f.second}), std::string({c.first, c.second}))
            << std::hex << uint32_t(c.cp);
    }
}

TEST(TextCells, ColumnsAndBytesOfALineWithWideAndCombinedCharacters) {
    // a, wide 中 (columns 1-2), e with an acute (bytes 4-6), b.
    const std::string_view line = "a\xe4\xb8\xad"
                                  "e\xcc\x81"
                                  "b";
    // 1 + 2 + 1 + 1 columns; the accent adds none.
    EXPECT_EQ(LineWidth(line, kUtf8), 5u);
    // Both columns of the wide character give its first byte, 1. Columns 5 and 6 lie past the text
    // and give the line's length, 8.
    const size_t byteOfColumn[] = {0, 1, 1, 4, 7, 8, 8};
    for (uint32_t col = 0; col < std::size(byteOfColumn); ++col)
        EXPECT_EQ(ColumnToByte(line, kUtf8, col), byteOfColumn[col]) << "column " << col;
    // A byte inside a cell gives the column where the cell starts, so going to a column and back
    // snaps to the cell's first byte: byte 5, in the accent, gives column 3, which gives byte 4.
    // Bytes at or past the end give the width.
    const uint32_t columnOfByte[] = {0, 1, 1, 1, 3, 3, 3, 4, 5, 5};
    for (size_t b = 0; b < std::size(columnOfByte); ++b)
        EXPECT_EQ(ByteToColumn(line, kUtf8, b), columnOfByte[b]) << "byte " << b;
}

TEST(TextCells, AHeldBackEndTakesNoColumn) {
    const std::string_view line = "ab\xe4\xb8";
    // The same bytes measure differently by the finished flag: held back, the two trailing bytes
    // take no column; finished, they become two broken bytes of one column each.
    EXPECT_EQ(LineWidth(line, kUtf8Open), 2u);
    EXPECT_EQ(LineWidth(line, kUtf8), 4u);
    // Column 2 is where the visible text ends, yet the answer is 4 and not 2: a column past the
    // text maps behind the held-back bytes, not in front of them.
    EXPECT_EQ(ColumnToByte(line, kUtf8Open, 2), line.size());
    EXPECT_EQ(ByteToColumn(line, kUtf8Open, 3), 2u);
    // Once finished, the second broken byte has a column of its own.
    EXPECT_EQ(ColumnToByte(line, kUtf8, 3), 3u);
}

// The fast paths take plain ASCII in blocks and hand the rest to the cells: whatever stands
// where, they agree with a walk over the cells.
TEST(TextCells, TheFastPathsAgreeWithTheCells) {
    // Chosen for what happens where they join. A mark after "plain" turns the final 'n' into a
    // three-byte cell, a lone lead byte is pending at an open end but broken before other text,
    // and the control characters change width with raw.
    const std::string_view pieces[] = {
        "plain",    "\xcc\x81", "\xe4\xb8\xad",     "\xff", "\x07", "\x1b",
        "\xc2\x9b", "\xe4",     "0123456789abcdef", "\n",
    };
    const CellOptions options[] = {kUtf8, kUtf8Open, kUtf8Raw, kLatin1, kLatin1Raw};
    // Begins with the empty line, which the loops cannot produce. Three nested loops over ten
    // pieces add 1000 more, each run under five sets of options.
    std::vector<std::string> lines{""};
    for (std::string_view a : pieces)
        for (std::string_view b : pieces)
            for (std::string_view c : pieces)
                lines.push_back(std::string(a) + std::string(b) + std::string(c));
    for (const std::string &line : lines) {
        for (const CellOptions &o : options) {
            SCOPED_TRACE(testing::PrintToString(line) + " encoding " +
                         std::to_string(int(o.encoding)) + (o.raw ? " raw" : "") +
                         (o.finished ? "" : " open"));
            // The cells serve as the reference. The walk adds up widths and byte ends itself and
            // compares the direct functions with those sums.
            const std::vector<Cell> cells = LineCells(line, o);
            uint32_t width = 0;
            size_t at = 0;
            for (const Cell &cell : cells) {
                // The assertions end the test at the first disagreement; otherwise one fault could
                // repeat across thousands of combinations.
                ASSERT_EQ(cell.begin, at) << "cells cover the line in order";
                // An empty cell would break the walk's progress through the bytes.
                ASSERT_LT(cell.begin, cell.end);
                // Only a held-back end has no width, and it has to reach the end of the line, so
                // nothing can follow it.
                ASSERT_TRUE(cell.kind == CK::Pending ? cell.width == 0 && cell.end == line.size()
                                                     : cell.width == 1 || cell.width == 2);
                // Continuation bytes and marks give the same column as the first byte of their
                // cell.
                for (size_t b = cell.begin; b < cell.end; ++b)
                    ASSERT_EQ(ByteToColumn(line, o, b), width) << "byte " << b;
                // A wide cell is asked for both of its columns; a pending cell has none, so the
                // loop does not run for it.
                for (uint32_t k = 0; k < cell.width; ++k)
                    ASSERT_EQ(ColumnToByte(line, o, width + k), cell.begin);
                // Added only after the checks above, which need the column where this cell starts.
                width += cell.width;
                at = cell.end;
            }
            // Together with the begin check this shows that no bytes were left over, held-back
            // ones included.
            ASSERT_EQ(at, line.size());
            EXPECT_EQ(LineWidth(line, o), width);
            // The column just after the text gives the full length even when the line ends in a
            // pending cell, where width alone says nothing about those bytes.
            EXPECT_EQ(ColumnToByte(line, o, width), line.size());
            EXPECT_EQ(ByteToColumn(line, o, line.size()), width);
            const size_t prefix = PlainPrefix(line, o);
            // The last byte of the prefix is left out because a mark may follow it: in "plain"
            // plus an accent the 'n' is plain ASCII, but its cell is three bytes long. Before it,
            // cell b is exactly byte b, which is why one index serves both.
            for (size_t b = 0; b + 1 < prefix; ++b)
                ASSERT_TRUE(cells[b].begin == b && cells[b].end == b + 1 && cells[b].width == 1);
        }
    }
}

} // namespace
