// WrapRows and the rest: one walk over the cells that reports where each row begins, taking
// runs of plain ASCII a row's width at a time.
#include "display/line_wrap.h"

#include <algorithm>

namespace {

// Calls row(begin, column) for each row after the first, in order; stops when it returns false.
template <class OnRow>
void walk_rows(std::string_view line, const CellOptions &options, uint32_t columns, OnRow row) {
    uint32_t used = 0, column = 0; // columns taken on the current row; of the unwrapped line
    CellCursor c{line, options};
    Cell cell;
    while (c.pos < line.size()) {
        // All but the last byte of a plain run are cells 1 wide on their own.
        size_t singles = PlainPrefix(line.substr(c.pos), options);
        singles = singles > 0 ? singles - 1 : 0;
        while (singles > 0) {
            if (used >= columns) {
                if (!row(c.pos, column))
                    return;
                used = 0;
            }
            const size_t take = std::min<size_t>(singles, columns - used);
            used += uint32_t(take);
            column += uint32_t(take);
            c.pos += take;
            singles -= take;
        }
        if (!NextCell(c, &cell))
            break;
        if (used > 0 && used + cell.width > columns) {
            if (!row(cell.begin, column))
                return;
            used = 0;
        }
        used += cell.width;
        column += cell.width;
    }
}

} // namespace

std::vector<WrapRow> WrapRows(std::string_view line, CellOptions options, uint32_t columns) {
    columns = columns ? columns : 1;
    std::vector<WrapRow> rows{WrapRow{}};
    walk_rows(line, options, columns, [&](size_t begin, uint32_t column) {
        rows.push_back({uint32_t(begin), column});
        return true;
    });
    return rows;
}

uint32_t WrapRowCount(std::string_view line, CellOptions options, uint32_t columns) {
    columns = columns ? columns : 1;
    if (PlainPrefix(line, options) == line.size())
        return line.empty() ? 1 : uint32_t((line.size() + columns - 1) / columns);
    uint32_t count = 1;
    walk_rows(line, options, columns, [&](size_t, uint32_t) {
        ++count;
        return true;
    });
    return count;
}

size_t WrapPointToByte(std::string_view line, CellOptions options, uint32_t columns, uint32_t row,
                       uint32_t column) {
    columns = columns ? columns : 1;
    WrapRow start{}, next{uint32_t(line.size()), 0};
    uint32_t index = 0;
    bool found = row == 0;
    walk_rows(line, options, columns, [&](size_t begin, uint32_t at) {
        ++index;
        if (found) {
            next.begin = uint32_t(begin);
            return false;
        }
        if (index == row) {
            start = {uint32_t(begin), at};
            found = true;
        }
        return true;
    });
    if (!found)
        return line.size();
    const size_t byte = ColumnToByte(line, options, start.column + column);
    return byte < next.begin ? byte : next.begin;
}

WrapPlace WrapByteToPoint(std::string_view line, CellOptions options, uint32_t columns,
                          size_t offset) {
    columns = columns ? columns : 1;
    WrapPlace place;
    uint32_t rowColumn = 0, index = 0;
    walk_rows(line, options, columns, [&](size_t begin, uint32_t at) {
        if (begin > offset)
            return false;
        ++index;
        place.row = index;
        rowColumn = at;
        return true;
    });
    place.column = ByteToColumn(line, options, offset) - rowColumn;
    return place;
}
