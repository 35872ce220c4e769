// The view's moves through the ring, row by row.
#include "display/view_moves.h"

#include "display/view_rows.h"
#include "display/view_update.h"

#include <algorithm>

// A reviewed view that showed the line just overwritten moves to the oldest line: its top
// row shows that line's first row, and the offset says how far back the view now is.
static uint32_t follow_oldest(DisplayView *v, const Scrollback &ring) {
    const LineRow from = BottomOf(*v);
    const LineRow to = BottomUnderOldest(*v, ring);
    v->bottom = to.slot;
    v->bottomRow = to.row;
    v->reviewOffset = ViewAge(*v, ring);
    return uint32_t(std::min<uint64_t>(RowsBetween(*v, from, to), UINT32_MAX));
}

// The first row of the newest line that changed, and with it the rows from there to the
// lowest row of the screen, when the screen shows that line lowest.
static uint32_t changed_rows(const DisplayView &v, const Scrollback &ring, size_t changedFrom) {
    const LineRow shown = ShownBottomRow(v);
    if (shown.slot != ring.newest)
        return 0;
    uint32_t first = 0;
    if (v.counts.layout.wrap && changedFrom > 0) {
        // The cell before the change is redrawn too: marks join it, a completed character
        // replaces the bytes held back after it.
        first =
            WrapByteToPoint(ring.shown(ring.newest), CellsOfSlot(v, ring.newest),
                            v.counts.layout.columns ? v.counts.layout.columns : 1, changedFrom - 1)
                .row;
    }
    return first <= shown.row ? shown.row - first + 1 : 0;
}

ViewMove ViewFollowAppend(DisplayView *v, const Scrollback &ring, const RingChange &c) {
    ViewMove m;
    const uint32_t s = ring.newest;
    const uint32_t rows = RowsOfSlot(*v, s);
    uint32_t lowest = 0, count = 0;
    if (c.result == AppendResult::NewLine) {
        if (!v->reviewMode)
            m.rowsUp = rows;
        else if (c.wasFull && v->visibleRows > 0 &&
                 RowsOfSlotShown(*v, BottomOf(*v), s, &lowest, &count))
            m.rowsUp = follow_oldest(v, ring);
    } else {
        m.changedRows = changed_rows(*v, ring, c.changedFrom);
        // The newest line wrapping onto more rows moves the view up by them; one that lost
        // rows (backspaces) would move it down, which only a whole repaint shows.
        if (!v->reviewMode) {
            if (rows >= c.rowsBefore)
                m.rowsUp = rows - c.rowsBefore;
            else
                m.whole = true;
        }
    }
    if (!v->reviewMode) {
        v->bottom = s;
        v->bottomRow = rows - 1;
        v->reviewOffset = 0;
    }
    return m;
}

void ViewOntoNewest(DisplayView *v, const Scrollback &ring) {
    v->bottom = ring.newest;
    v->bottomRow = RowsOfSlot(*v, ring.newest) - 1;
    v->reviewOffset = 0;
}

bool ViewEnterReview(DisplayView *v) {
    if (v->reviewMode)
        return false;
    v->reviewMode = 1;
    return true;
}

bool ViewLeaveReview(DisplayView *v, const Scrollback &ring) {
    if (!v->reviewMode)
        return false;
    v->reviewMode = 0;
    ViewOntoNewest(v, ring);
    RepaintAll(v);
    return true;
}

static void move_to(DisplayView *v, LineRow r) {
    v->bottom = r.slot;
    v->bottomRow = r.row;
}

// Forward moves stop at the newest line's last row: the offset counts the rows the user moved
// back, and rows that went since (a line that lost rows, a narrower window) are not there.
static uint32_t rows_ahead(const DisplayView &v) {
    return v.lines ? ViewAge(v, *v.lines) : UINT32_MAX;
}

void ViewPageBack(DisplayView *v, const Scrollback &ring) {
    uint32_t k = RowsAbove(*v, ring);
    if (k == 0)
        return;
    if (k > v->visibleRows)
        k = v->visibleRows;
    move_to(v, RowsBack(*v, BottomOf(*v), k));
    v->reviewOffset += k;
    RepaintAll(v);
}

void ViewPageForward(DisplayView *v) {
    if (!v->reviewMode || v->reviewOffset == 0)
        return;
    uint32_t k = v->reviewOffset < v->visibleRows ? v->reviewOffset : v->visibleRows;
    move_to(v, RowsOn(*v, BottomOf(*v), std::min(k, rows_ahead(*v))));
    v->reviewOffset -= k;
    RepaintAll(v);
}

// A one-row move scrolls the screen, so what is due there is painted first, on the view it
// was due for.
void ViewLineBack(DisplayView *v, const Scrollback &ring) {
    if (!v->reviewMode || RowsAbove(*v, ring) == 0)
        return;
    ShowViewNow(v);
    move_to(v, RowsBack(*v, BottomOf(*v), 1));
    v->reviewOffset += 1;
    ScrollRows(v, -1);
}

void ViewLineForward(DisplayView *v) {
    if (!v->reviewMode || v->reviewOffset == 0)
        return;
    ShowViewNow(v);
    v->reviewOffset -= 1;
    if (rows_ahead(*v) == 0) {
        RepaintAll(v);
        return;
    }
    move_to(v, RowsOn(*v, BottomOf(*v), 1));
    ScrollRows(v, 1);
}

// The offset counts the rows moved, as the keys count them.
void ViewJumpBack(DisplayView *v, uint32_t rows) {
    move_to(v, RowsBack(*v, BottomOf(*v), rows));
    v->reviewOffset += rows;
    RepaintAll(v);
}

void ViewJumpForward(DisplayView *v, uint32_t rows) {
    move_to(v, RowsOn(*v, BottomOf(*v), std::min(rows, rows_ahead(*v))));
    v->reviewOffset = rows < v->reviewOffset ? v->reviewOffset - rows : 0;
    RepaintAll(v);
}

void ViewShowOlder(DisplayView *v, uint32_t s, uint32_t lines) {
    const LineRow to = LastRowOf(*v, s);
    const uint64_t rows = v->counts.layout.wrap ? RowsBetween(*v, to, BottomOf(*v)) : lines;
    move_to(v, to);
    v->reviewOffset += uint32_t(std::min<uint64_t>(rows, UINT32_MAX));
}
