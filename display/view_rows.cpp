// The mapping of the display's rows to the ring's lines: one row a line when lines are cut
// at the window's edge, the rows line_wrap.h breaks a line into when they wrap, counted once
// per change of the line.
#include "display/view_rows.h"

#include <algorithm>

namespace {

bool wraps(const DisplayView &v) {
    return v.counts.layout.wrap && v.lines;
}

uint32_t columns_of(const DisplayView &v) {
    return v.counts.layout.columns ? v.counts.layout.columns : 1;
}

uint32_t oldest_slot(const Scrollback &ring) {
    return SlotMinus(ring.newest, ring.lineCount - 1);
}

} // namespace

bool SetRowLayout(DisplayView *v, const RowLayout &layout) {
    if (v->counts.layout == layout)
        return false;
    v->counts.layout = layout;
    v->counts.of.fill(0);
    return true;
}

CellOptions CellsOfSlot(const DisplayView &v, uint32_t s) {
    CellOptions o = v.counts.layout.cells;
    o.finished = !v.lines || s != v.lines->newest || v.lines->newestComplete();
    return o;
}

uint32_t RowsOfSlot(const DisplayView &v, uint32_t s) {
    if (!wraps(v) || !v.lines->line(s))
        return 1;
    const Scrollback &ring = *v.lines;
    if (v.counts.of[s] != ring.changed[s]) {
        v.counts.rows[s] = WrapRowCount(ring.shown(s), CellsOfSlot(v, s), columns_of(v));
        v.counts.of[s] = ring.changed[s];
    }
    return v.counts.rows[s];
}

std::vector<WrapRow> RowStarts(const DisplayView &v, uint32_t s) {
    if (!wraps(v) || !v.lines->line(s))
        return {WrapRow{}};
    return WrapRows(v.lines->shown(s), CellsOfSlot(v, s), columns_of(v));
}

LineRow RowsBack(const DisplayView &v, LineRow r, uint64_t n) {
    if (!wraps(v))
        return {SlotMinus(r.slot, n), 0};
    while (n > 0) {
        if (r.row >= n) {
            r.row -= uint32_t(n);
            break;
        }
        n -= r.row + 1;
        r.slot = SlotBefore(r.slot);
        r.row = RowsOfSlot(v, r.slot) - 1;
    }
    return r;
}

LineRow RowsOn(const DisplayView &v, LineRow r, uint64_t n) {
    if (!wraps(v))
        return {SlotPlus(r.slot, n), 0};
    // A row the line no longer has (it lost rows) counts as its last.
    while (n > 0) {
        const uint32_t rows = RowsOfSlot(v, r.slot);
        if (r.row + n < rows) {
            r.row += uint32_t(n);
            break;
        }
        n -= r.row < rows ? rows - r.row : 1;
        r.slot = SlotAfter(r.slot);
        r.row = 0;
    }
    return r;
}

uint64_t RowsBetween(const DisplayView &v, LineRow older, LineRow newer) {
    if (older.slot == newer.slot)
        return newer.row >= older.row ? newer.row - older.row : 0;
    if (!wraps(v))
        return (newer.slot + kRingSlots - older.slot) % kRingSlots;
    const uint32_t own = RowsOfSlot(v, older.slot);
    uint64_t rows = older.row < own ? own - older.row : 1;
    for (uint32_t s = SlotAfter(older.slot); s != newer.slot; s = SlotAfter(s))
        rows += RowsOfSlot(v, s);
    return rows + newer.row;
}

// A line more lines back than the window has rows cannot be on it, whatever their rows.
bool RowsOfSlotShown(const DisplayView &v, LineRow bottom, uint32_t s, uint32_t *lowest,
                     uint32_t *count) {
    const uint32_t back = (bottom.slot + kRingSlots - s) % kRingSlots;
    if (back >= v.visibleRows)
        return false;
    uint64_t below = 0;
    if (back > 0) {
        below = bottom.row + 1;
        for (uint32_t t = SlotBefore(bottom.slot); t != s && below < v.visibleRows;
             t = SlotBefore(t))
            below += RowsOfSlot(v, t);
    }
    if (below >= v.visibleRows)
        return false;
    const uint32_t onRows = back > 0 ? RowsOfSlot(v, s) : bottom.row + 1;
    *lowest = uint32_t(below);
    *count = std::min<uint32_t>(onRows, v.visibleRows - uint32_t(below));
    return true;
}

LineRow ShownBottomRow(const DisplayView &v) {
    if (v.pendingRows <= v.visibleRows)
        return RowsBack(v, BottomOf(v), v.pendingRows);
    return {v.shownBottom, v.shownBottomRow};
}

// A row beyond the ring still names a slot (wrapped).
int32_t RowAtY(const DisplayView &v, int32_t y) {
    return v.rowHeight > 0 ? y / v.rowHeight : 0;
}

// The pointer meets the rows the screen shows: the view of the last flush, not one that
// appends since have moved on.
LineRow LineRowAtY(const DisplayView &v, int32_t y) {
    const int32_t row = RowAtY(v, y);
    const LineRow shown = ShownBottomRow(v);
    return row >= 0 ? RowsBack(v, shown, uint32_t(row)) : RowsOn(v, shown, uint32_t(-row));
}

// A point left of the first cell counts as on it.
bool PointToLineByte(const DisplayView &v, int32_t x, int32_t y, uint32_t *slot, size_t *byte) {
    if (v.cellWidth64 <= 0 || x < 0 || !v.lines)
        return false;
    const LineRow at = LineRowAtY(v, y);
    if (!v.lines->line(at.slot))
        return false;
    const int64_t into = std::max<int64_t>(0, int64_t(x) - v.textLeft) * 64;
    const uint32_t column = uint32_t(into / v.cellWidth64);
    const std::string_view shown = v.lines->shown(at.slot);
    const CellOptions cells = CellsOfSlot(v, at.slot);
    *slot = at.slot;
    // Past the line's last cell the columns go on beyond its end, as blanks would.
    uint32_t from = column + v.sideways; // of the unwrapped line
    if (wraps(v)) {
        const std::vector<WrapRow> rows = WrapRows(shown, cells, columns_of(v));
        if (at.row + 1 < rows.size()) {
            *byte = WrapPointToByte(shown, cells, columns_of(v), at.row, column);
            return true;
        }
        from = (at.row < rows.size() ? rows[at.row].column : 0) + column;
    }
    const uint32_t width = LineWidth(shown, cells);
    *byte = from < width ? ColumnToByte(shown, cells, from) : shown.size() + (from - width);
    return true;
}

// Rows above the oldest line the ring holds stay blank, however far back the view is.
uint32_t RowsFilled(const DisplayView &v, const Scrollback &ring, LineRow bottom) {
    uint32_t lines = ring.linesFrom(bottom.slot);
    if (lines == 0)
        return 0;
    uint64_t rows = uint64_t(bottom.row) + 1;
    for (uint32_t s = bottom.slot; rows < v.visibleRows && --lines > 0;) {
        s = SlotBefore(s);
        rows += RowsOfSlot(v, s);
    }
    return uint32_t(std::min<uint64_t>(rows, v.visibleRows));
}

uint32_t RowsFilled(const DisplayView &v, const Scrollback &ring, uint32_t bottom) {
    return RowsFilled(v, ring, LastRowOf(v, bottom));
}

uint64_t RingRows(const DisplayView &v, const Scrollback &ring) {
    if (!wraps(v))
        return ring.lineCount;
    uint64_t rows = 0;
    uint32_t s = ring.newest;
    for (uint32_t i = 0; i < ring.lineCount; ++i, s = SlotBefore(s))
        rows += RowsOfSlot(v, s);
    return rows;
}

// Rows of a line that the view's lowest row is past (it shows fewer rows than it had) count
// as none.
uint32_t ViewAge(const DisplayView &v, const Scrollback &ring) {
    if (!wraps(v))
        return ring.age(v.bottom);
    const uint32_t own = RowsOfSlot(v, v.bottom);
    uint64_t rows = own > v.bottomRow ? own - 1 - v.bottomRow : 0;
    for (uint32_t s = v.bottom; s != ring.newest;) {
        s = SlotAfter(s);
        rows += RowsOfSlot(v, s);
    }
    return uint32_t(std::min<uint64_t>(rows, UINT32_MAX));
}

LineRow RowAtAge(const DisplayView &v, const Scrollback &ring, uint64_t age) {
    if (!wraps(v))
        return {SlotMinus(ring.newest, std::min<uint64_t>(age, ring.lineCount - 1)), 0};
    LineRow r = LastRowOf(v, ring.newest);
    for (uint32_t older = ring.lineCount - 1; age > 0;) {
        if (r.row >= age) {
            r.row -= uint32_t(age);
            break;
        }
        if (older == 0) {
            r.row = 0;
            break;
        }
        age -= r.row + 1;
        --older;
        r = LastRowOf(v, SlotBefore(r.slot));
    }
    return r;
}

// Lines that arrived in review mode are not in reviewOffset, so the view's true distance
// from the newest line decides: the view never moves past the oldest line, where a full ring
// holds the newest ones.
uint32_t RowsAbove(const DisplayView &v, const Scrollback &ring) {
    const uint64_t total = RingRows(v, ring);
    const uint64_t below = uint64_t(v.visibleRows) + ViewAge(v, ring);
    return total > below ? uint32_t(total - below) : 0;
}

uint32_t ViewRange(const DisplayView &v, const Scrollback &ring) {
    const uint64_t total = RingRows(v, ring);
    return total > v.visibleRows ? uint32_t(total - v.visibleRows) : 0;
}

LineRow BottomUnderOldest(const DisplayView &v, const Scrollback &ring) {
    const uint64_t total = RingRows(v, ring);
    const uint64_t rows = std::min<uint64_t>(v.visibleRows, total);
    return RowsOn(v, LineRow{oldest_slot(ring), 0}, rows > 0 ? rows - 1 : 0);
}
