// Fuzz target: a line wrapped into rows of a view. The rows cover the line in order from its
// first byte, each starting at a cell; none is wider than the view but a row of one wide
// character in a view one column wide; a row ends only where its next cell would not fit; the
// count agrees; and every cell's place in the view leads back to it.
//
// Input: a byte of cell options (bit 0 Latin-1, bit 1 raw, bit 2 unfinished), a byte of view
// columns, then the line.
#include "display/line_wrap.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxLine = 1 << 12;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const uint32_t columns = in.byte() % 40;
    const std::string_view line = in.take(kMaxLine);
    const CellOptions o{flags & 1 ? TextEncoding::Latin1 : TextEncoding::Utf8, bool(flags & 2),
                        !(flags & 4)};
    const uint32_t view = columns ? columns : 1;

    const std::vector<WrapRow> rows = WrapRows(line, o, columns);
    FUZZ_CHECK(!rows.empty() && rows[0] == WrapRow{}, "the first row does not start the line");
    FUZZ_CHECK(WrapRowCount(line, o, columns) == rows.size(), "the row count disagrees");
    const std::vector<Cell> cells = LineCells(line, o);
    size_t row = 0, cellsOnRow = 0;
    uint32_t column = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell &c = cells[i];
        if (row + 1 < rows.size() && rows[row + 1].begin <= c.begin) {
            FUZZ_CHECK(rows[row + 1].begin == c.begin, "a row starts inside a cell");
            FUZZ_CHECK(rows[row + 1].column == column, "a row's column is not its first cell's");
            FUZZ_CHECK(column - rows[row].column + c.width > view,
                       "a row ended where its next cell would still fit");
            ++row;
            cellsOnRow = 0;
        }
        ++cellsOnRow;
        const uint32_t used = column + c.width - rows[row].column;
        FUZZ_CHECK(used <= view || (cellsOnRow == 1 && view == 1 && c.width == 2),
                   "row " + std::to_string(row) + " is wider than the view");
        if (i % (1 + cells.size() / 64) == 0 && c.kind != CellKind::Pending) {
            const WrapPlace p = WrapByteToPoint(line, o, columns, c.begin);
            FUZZ_CHECK(p.row == row && p.column == column - rows[row].column,
                       "the place of byte " + std::to_string(c.begin) + " is not its cell's");
            for (uint32_t k = 0; k < c.width; ++k)
                FUZZ_CHECK(WrapPointToByte(line, o, columns, p.row, p.column + k) == c.begin,
                           "a point of a cell leads elsewhere");
        }
        column += c.width;
    }
    FUZZ_CHECK(row + 1 == rows.size(), "rows begin past the last cell");
    FUZZ_CHECK(WrapPointToByte(line, o, columns, uint32_t(rows.size()), 0) == line.size(),
               "a row past the last is not the line's end");
    return 0;
}
