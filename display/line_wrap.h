// Where a line longer than the view breaks into rows (longLines=wrap), and the way back from a
// row and column of the view to the line's bytes, for clicks and marks.
#pragma once

#include "core/text_cells.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A row of a wrapped line: its first byte and the column of the unwrapped line it starts at.
struct WrapRow {
    uint32_t begin = 0;
    uint32_t column = 0;
    bool operator==(const WrapRow &) const = default;
};

// The rows of `line` in a view `columns` wide (0 counts as 1): an empty line is one row; a cell
// that does not fit in what is left of a row begins the next one, so a wide character does not
// split over the last column but leaves it empty. A row holds at least one cell: in a view one
// column wide a wide character is wider than its row. A held-back end sits on the last row.
std::vector<WrapRow> WrapRows(std::string_view line, CellOptions options, uint32_t columns);
// How many rows that is, without building them.
uint32_t WrapRowCount(std::string_view line, CellOptions options, uint32_t columns);

// The byte shown at `column` of the line's row `row`: the start of the cell there (either half
// of a wide one); past the row's last cell the row's end (where the next row begins, or the
// line's length), and past the last row the line's length.
size_t WrapPointToByte(std::string_view line, CellOptions options, uint32_t columns, uint32_t row,
                       uint32_t column);
// The row and the column in it where the cell holding byte `offset` shows; for the line's end
// (or beyond) the place after its last cell.
struct WrapPlace {
    uint32_t row = 0, column = 0;
    bool operator==(const WrapPlace &) const = default;
};
WrapPlace WrapByteToPoint(std::string_view line, CellOptions options, uint32_t columns,
                          size_t offset);
