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

uint32_t SlotAtY(const DisplayData *d, int32_t y) {
    int32_t row = row_at(d, y);
    return row >= 0 ? SlotMinus(d->bottom, uint32_t(row)) : SlotPlus(d->bottom, uint32_t(-row));
}

bool MarkPress(DisplayData *d, int32_t y) {
    if (!d->uiContext || !CapturePointer(d->uiContext, true))
        return false;
    d->markShown = 1;
    d->dragging = 1;
    uint32_t s = SlotAtY(d, y);
    d->markAnchor = d->markFirst = d->markLast = s;
    RepaintRow(d, row_at(d, y));
    StartTimer(d->uiContext, TID_AUTOSCROLL, AUTOSCROLL_PERIOD_MS);
    return true;
}

void MarkMove(DisplayData *d, int32_t y) {
    if (!d->dragging)
        return;
    d->lastPointerY = y;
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
    RepaintRow(d, row_at(d, y));
}

void MarkRelease(DisplayData *d, int32_t y) {
    if (!d->dragging)
        return;
    if (y < 0)
        y = 0;
    else if (y > d->clientRect.top)
        y = d->clientRect.top - RowHeight(d);
    ExtendMark(d, SlotAtY(d, y));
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
