// Wrapping lines into rows of a view: ASCII, wide characters that do not fit the last column,
// marks, a view one column wide; and from rows and columns back to bytes and forth again.
#include "display/line_wrap.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr CellOptions kUtf8{TextEncoding::Utf8, false, true};
constexpr CellOptions kUtf8Open{TextEncoding::Utf8, false, false};
constexpr CellOptions kRaw{TextEncoding::Utf8, true, true};
constexpr CellOptions kLatin1{TextEncoding::Latin1, false, true};

#define WIDE "\xe4\xb8\xad" // 中, three bytes, two columns

struct Case {
    const char *what;
    std::string_view line;
    uint32_t columns;
    std::vector<WrapRow> rows;
    CellOptions options = kUtf8;
};

const Case kCases[] = {
    {"an empty line is one row", "", 80, {{0, 0}}},
    {"a short line", "abc", 80, {{0, 0}}},
    {"exactly the width: no empty row after it", "abcd", 4, {{0, 0}}},
    {"one more", "abcde", 4, {{0, 0}, {4, 4}}},
    {"long ASCII", "abcdefghij", 3, {{0, 0}, {3, 3}, {6, 6}, {9, 9}}},
    {"a view of no columns counts as one", "ab", 0, {{0, 0}, {1, 1}}},
    {"a wide character fits", "ab" WIDE, 4, {{0, 0}}},
    {"a wide character moves off the last column", "abc" WIDE "d", 4, {{0, 0}, {3, 3}}},
    {"... leaving it empty in every row", WIDE "a" WIDE WIDE, 3, {{0, 0}, {4, 3}, {7, 5}}},
    {"a one-column view: a wide character overflows its row",
     "a" WIDE "b",
     1,
     {{0, 0}, {1, 1}, {4, 3}}},
    {"marks stay with their base at a row's end",
     "abe\xcc\x81"
     "f",
     3,
     {{0, 0}, {5, 3}}},
    {"a held-back end stays on the last row", "abc\xe4\xb8", 3, {{0, 0}}, kUtf8Open},
    {"... and shows as bytes once the line is finished", "abc\xe4\xb8", 3, {{0, 0}, {3, 3}}},
    {"raw: a control's two cells do not split",
     "ab\x07"
     "c",
     3,
     {{0, 0}, {2, 2}},
     kRaw},
    {"Latin-1: a byte a column", "\xe4\xb8\xad\xe4", 2, {{0, 0}, {2, 2}}, kLatin1},
    {"ASCII after a wide character, a row's width at a time",
     WIDE "0123456789abcdef0123456789",
     8,
     {{0, 0}, {9, 8}, {17, 16}, {25, 24}}},
};

TEST(LineWrap, EachLineBreaksIntoItsRows) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrapRows(c.line, c.options, c.columns), c.rows);
        EXPECT_EQ(WrapRowCount(c.line, c.options, c.columns), c.rows.size());
    }
}

// A wrapped line's second row starts with the wide character that did not fit: columns of the
// first row past its cells (the empty last one) give the row's end.
TEST(LineWrap, PointsOfTheViewGiveTheBytesShownThere) {
    const std::string_view line = "abc" WIDE "d"; // rows "abc" and WIDE "d" in 4 columns
    const struct {
        uint32_t row, column;
        size_t byte;
    } cases[] = {
        {0, 0, 0}, {0, 2, 2}, {0, 3, 3}, {0, 9, 3}, // past the first row's cells: its end
        {1, 0, 3}, {1, 1, 3},                       // both halves of the wide character
        {1, 2, 6}, {1, 3, 7},                       // 'd', then the line's end
        {2, 0, 7},                                  // past the last row
    };
    for (const auto &c : cases)
        EXPECT_EQ(WrapPointToByte(line, kUtf8, 4, c.row, c.column), c.byte)
            << "row " << c.row << " column " << c.column;
    const struct {
        size_t byte;
        WrapPlace place;
    } places[] = {
        {0, {0, 0}}, {2, {0, 2}}, {3, {1, 0}}, {5, {1, 0}}, {6, {1, 2}}, {7, {1, 3}}, {99, {1, 3}},
    };
    for (const auto &p : places)
        EXPECT_EQ(WrapByteToPoint(line, kUtf8, 4, p.byte), p.place) << "byte " << p.byte;
}

// From every cell of every line in every width to its place and back.
TEST(LineWrap, EveryCellsPlaceLeadsBackToIt) {
    for (const Case &c : kCases) {
        for (uint32_t columns = 1; columns <= 9; ++columns) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(columns) + " columns");
            const std::vector<WrapRow> rows = WrapRows(c.line, c.options, columns);
            CellCursor cur{c.line, c.options};
            Cell cell;
            while (NextCell(cur, &cell)) {
                if (cell.kind == CellKind::Pending)
                    continue;
                const WrapPlace p = WrapByteToPoint(c.line, c.options, columns, cell.begin);
                ASSERT_LT(p.row, rows.size());
                EXPECT_GE(cell.begin, rows[p.row].begin);
                EXPECT_TRUE(p.column + cell.width <= columns || p.column == 0)
                    << "a cell wider than what is left of its row begins the next";
                for (uint32_t k = 0; k < cell.width; ++k)
                    EXPECT_EQ(WrapPointToByte(c.line, c.options, columns, p.row, p.column + k),
                              cell.begin)
                        << "byte " << cell.begin;
            }
        }
    }
}

} // namespace
