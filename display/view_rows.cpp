// The mapping of the display's rows to the ring's lines, a line a row.
#include "display/view_rows.h"

bool RowOfSlot(const DisplayView &v, uint32_t bottom, uint32_t s, uint32_t *row) {
    const uint32_t r = (bottom + kRingSlots - s) % kRingSlots;
    if (r >= v.visibleRows)
        return false;
    *row = r;
    return true;
}

// A row beyond the ring still names a slot (wrapped).
int32_t RowAtY(const DisplayView &v, int32_t y) {
    return v.rowHeight > 0 ? y / v.rowHeight : 0;
}

// The pointer meets the rows the screen shows: the view of the last flush, not one that
// appends since have moved on.
uint32_t SlotAtY(const DisplayView &v, int32_t y) {
    return SlotOnRow(ShownBottom(v), RowAtY(v, y));
}

// Rows above the oldest line the ring holds stay blank, however far back the view is.
uint32_t RowsFilled(const DisplayView &v, const Scrollback &ring, uint32_t bottom) {
    const uint32_t n = ring.linesFrom(bottom);
    return n < v.visibleRows ? n : v.visibleRows;
}

// Lines that arrived in review mode are not in reviewOffset, so the view's true distance
// from the newest line decides: the view never moves past the oldest line, where a full ring
// holds the newest ones.
uint32_t RowsAbove(const DisplayView &v, const Scrollback &ring) {
    const uint64_t below = uint64_t(v.visibleRows) + ViewAge(v, ring);
    return ring.lineCount > below ? uint32_t(ring.lineCount - below) : 0;
}

uint32_t ViewRange(const DisplayView &v, const Scrollback &ring) {
    return ring.lineCount > v.visibleRows ? ring.lineCount - v.visibleRows : 0;
}

uint32_t BottomUnderOldest(const DisplayView &v, const Scrollback &ring) {
    const uint32_t oldest = SlotAfter(ring.newest);
    const uint32_t rows = v.visibleRows < ring.lineCount ? v.visibleRows : ring.lineCount;
    return SlotPlus(oldest, rows - 1);
}
