// Marking of lines with button 1 and the auto-scroll timer that follows a held pointer.
#include "display/marking.h"

#include "core/display_messages.h"
#include "display/review.h"
#include "display/view_text.h"
#include "display/view_update.h"
#include "resources/timer_ids.h"

bool SlotMarked(const DisplayData *d, uint32_t s) {
    if (!d->markShown)
        return false;
    uint32_t from = (s + kRingSlots - d->markFirst) % kRingSlots;
    return from < MarkedSlots(d);
}

uint32_t MarkedSlots(const DisplayData *d) {
    return (d->markLast + kRingSlots - d->markFirst) % kRingSlots + 1;
}

void ExtendMark(DisplayData *d, uint32_t s) {
    uint32_t age = SlotAge(d, s), anchorAge = SlotAge(d, d->markAnchor);
    if (age > anchorAge) {
        d->markFirst = s;
        d->markLast = d->markAnchor;
    } else if (age < anchorAge) {
        d->markFirst = d->markAnchor;
        d->markLast = s;
    } else {
        d->markFirst = d->markLast = d->markAnchor;
    }
}

// Rows count up from the bottom edge; y / h truncates toward zero as the window system's
// arithmetic does, and a row beyond the ring still names a slot (wrapped).
static int32_t row_at(const DisplayData *d, int32_t y) {
    int32_t h = RowHeight(d);
    return h > 0 ? y / h : 0;
}

// The pointer meets the rows the screen shows: the view of the last flush, not one that
// appends since have moved on.
uint32_t SlotAtY(const DisplayData *d, int32_t y) {
    int32_t row = row_at(d, y);
    uint32_t bottom = ShownBottom(d);
    return row >= 0 ? SlotMinus(bottom, uint32_t(row)) : SlotPlus(bottom, uint32_t(-row));
}

namespace {
struct MarkState {
    uint32_t shown, first, last;
};
} // namespace

static MarkState mark_state(const DisplayData *d) {
    return MarkState{d->markShown, d->markFirst, d->markLast};
}

static bool marked_in(const MarkState &m, uint32_t s) {
    return m.shown &&
           (s + kRingSlots - m.first) % kRingSlots <= (m.last + kRingSlots - m.first) % kRingSlots;
}

// Every row whose colour the change of mark turns is repainted: a drag may skip rows, leave
// rows behind or start a new mark far from the old one. Rows are counted on the flushed
// view, which the next paint shows.
static void repaint_mark_change(DisplayData *d, const MarkState &before) {
    FlushView(d);
    for (uint32_t r = 0; r < d->visibleRows; ++r) {
        uint32_t s = SlotMinus(d->bottom, r);
        if (marked_in(before, s) != SlotMarked(d, s))
            RepaintRow(d, int32_t(r));
    }
}

bool MarkPress(DisplayData *d, int32_t y) {
    if (!d->uiContext || !CapturePointer(d->uiContext, true))
        return false;
    ShowViewNow(d);
    const MarkState before = mark_state(d);
    d->markShown = 1;
    d->dragging = 1;
    uint32_t s = SlotAtY(d, y);
    d->markAnchor = d->markFirst = d->markLast = s;
    repaint_mark_change(d, before);
    StartTimer(d->uiContext, TID_AUTOSCROLL, AUTOSCROLL_PERIOD_MS);
    return true;
}

void MarkMove(DisplayData *d, int32_t y) {
    if (!d->dragging)
        return;
    d->lastPointerY = y;
    ShowViewNow(d);
    const MarkState before = mark_state(d);
    if (y < 0) {
        SetReview(d, true);
        ReviewLineDown(d);
        y = 0;
    } else if (y > d->clientRect.top) {
        SetReview(d, true);
        ReviewLineUp(d);
        y = d->clientRect.top - RowHeight(d);
    }
    ExtendMark(d, SlotAtY(d, y));
    repaint_mark_change(d, before);
}

void MarkRelease(DisplayData *d, int32_t y) {
    if (!d->dragging)
        return;
    ShowViewNow(d);
    const MarkState before = mark_state(d);
    if (y < 0)
        y = 0;
    else if (y > d->clientRect.top)
        y = d->clientRect.top - RowHeight(d);
    ExtendMark(d, SlotAtY(d, y));
    // Mostly the release ends on the row of the last move, and then nothing changes here.
    repaint_mark_change(d, before);
    if (d->uiContext) {
        CapturePointer(d->uiContext, false);
        StopTimer(d->uiContext, TID_AUTOSCROLL);
    }
    d->dragging = 0;
}

// The move carries y's low 16 bits, sign-extended, as a packed pointer position would.
void MarkTick(DisplayData *d) {
    if (d->uiContext)
        PostMsg(d->uiContext, MSG_MOUSEMOVE, 0, FromInt(int16_t(d->lastPointerY)));
}
