// The view's moves through the ring.
#include "display/view_moves.h"

#include "display/view_rows.h"
#include "display/view_update.h"

// A reviewed view that showed the line just overwritten moves to the oldest line: its top
// row shows that line, and the offset says how far back the view now is.
static uint32_t follow_oldest(DisplayView *v, const Scrollback &ring) {
    const uint32_t bottom = BottomUnderOldest(*v, ring);
    const uint32_t up = (bottom + kRingSlots - v->bottom) % kRingSlots;
    v->bottom = bottom;
    v->reviewOffset = ring.age(bottom);
    return up;
}

ViewMove ViewFollowAppend(DisplayView *v, const Scrollback &ring, AppendResult r, bool wasFull) {
    ViewMove m;
    const uint32_t s = ring.newest;
    uint32_t row = 0;
    if (r == AppendResult::NewLine) {
        if (!v->reviewMode)
            m.rowsUp = 1;
        else if (wasFull && v->visibleRows > 0 && RowOfSlot(*v, v->bottom, s, &row))
            m.rowsUp = follow_oldest(v, ring);
    } else {
        m.lowestChanged = s == ShownBottom(*v);
    }
    if (!v->reviewMode) {
        v->bottom = s;
        v->reviewOffset = 0;
    }
    return m;
}

void ViewOntoNewest(DisplayView *v, const Scrollback &ring) {
    v->bottom = ring.newest;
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

void ViewPageBack(DisplayView *v, const Scrollback &ring) {
    uint32_t k = RowsAbove(*v, ring);
    if (k == 0)
        return;
    if (k > v->visibleRows)
        k = v->visibleRows;
    v->bottom = SlotMinus(v->bottom, k);
    v->reviewOffset += k;
    RepaintAll(v);
}

void ViewPageForward(DisplayView *v) {
    if (!v->reviewMode || v->reviewOffset == 0)
        return;
    uint32_t k = v->reviewOffset < v->visibleRows ? v->reviewOffset : v->visibleRows;
    v->bottom = SlotPlus(v->bottom, k);
    v->reviewOffset -= k;
    RepaintAll(v);
}

// A one-line move scrolls the screen, so what is due there is painted first, on the view it
// was due for.
void ViewLineBack(DisplayView *v, const Scrollback &ring) {
    if (!v->reviewMode || RowsAbove(*v, ring) == 0)
        return;
    ShowViewNow(v);
    v->bottom = SlotBefore(v->bottom);
    v->reviewOffset += 1;
    ScrollRows(v, -1);
}

void ViewLineForward(DisplayView *v) {
    if (!v->reviewMode || v->reviewOffset == 0)
        return;
    ShowViewNow(v);
    v->bottom = SlotAfter(v->bottom);
    v->reviewOffset -= 1;
    ScrollRows(v, 1);
}

// The offset counts the lines moved, as the keys count them.
void ViewJumpBack(DisplayView *v, uint32_t lines) {
    v->bottom = SlotMinus(v->bottom, lines);
    v->reviewOffset += lines;
    RepaintAll(v);
}

void ViewJumpForward(DisplayView *v, uint32_t lines) {
    v->bottom = SlotPlus(v->bottom, lines);
    v->reviewOffset = lines < v->reviewOffset ? v->reviewOffset - lines : 0;
    RepaintAll(v);
}

void ViewShowOlder(DisplayView *v, uint32_t s, uint32_t lines) {
    v->bottom = s;
    v->reviewOffset += lines;
}
