// Marking of lines with button 1 and the auto-scroll timer that follows a held pointer.
#include "display/marking.h"

#include "display/display_data.h"
#include "display/marks.h"
#include "display/review.h"
#include "display/view_rows.h"
#include "display/view_update.h"
#include "resources/timer_ids.h"

// Every row whose colour the change of mark turns is repainted: a drag may skip rows, leave
// rows behind or start a new mark far from the old one. Rows are counted on the flushed
// view, which the next paint shows.
static void repaint_mark_change(DisplayData *d, const DisplayMarks &before) {
    FlushView(&d->view);
    for (uint32_t r = 0; r < d->view.visibleRows; ++r) {
        uint32_t s = SlotOnRow(d->view.bottom, int32_t(r));
        if (SlotMarked(before, s) != SlotMarked(d->marks, s))
            RepaintRow(&d->view, int32_t(r));
    }
}

// A pointer beyond the window's edges counts as on its top or lowest row.
static int32_t inside(const DisplayView &v, int32_t y) {
    if (y < 0)
        return 0;
    if (y > v.clientRect.top)
        return v.clientRect.top - v.rowHeight;
    return y;
}

bool MarkPress(DisplayData *d, int32_t y) {
    if (!d->self || !CapturePointer(d->self, true))
        return false;
    ShowViewNow(&d->view);
    const DisplayMarks before = d->marks;
    BeginDrag(&d->marks, SlotAtY(d->view, y));
    repaint_mark_change(d, before);
    StartTimer(d->self, TID_AUTOSCROLL, AUTOSCROLL_PERIOD_MS);
    return true;
}

void MarkMove(DisplayData *d, int32_t y) {
    if (!d->marks.dragging)
        return;
    NoteDragY(&d->marks, y);
    ShowViewNow(&d->view);
    const DisplayMarks before = d->marks;
    if (y < 0) {
        SetReview(d, true);
        ReviewLineDown(d);
    } else if (y > d->view.clientRect.top) {
        SetReview(d, true);
        ReviewLineUp(d);
    }
    ExtendMark(&d->marks, d->ring, SlotAtY(d->view, inside(d->view, y)));
    repaint_mark_change(d, before);
}

void MarkRelease(DisplayData *d, int32_t y) {
    if (!d->marks.dragging)
        return;
    ShowViewNow(&d->view);
    const DisplayMarks before = d->marks;
    ExtendMark(&d->marks, d->ring, SlotAtY(d->view, inside(d->view, y)));
    // Mostly the release ends on the row of the last move, and then nothing changes here.
    repaint_mark_change(d, before);
    if (d->self) {
        CapturePointer(d->self, false);
        StopTimer(d->self, TID_AUTOSCROLL);
    }
    EndDrag(&d->marks);
}

// The move carries y's low 16 bits, sign-extended, as a packed pointer position would.
void MarkTick(DisplayData *d) {
    if (d->self)
        PostMsg(d->self, MSG_MOUSEMOVE, 0, FromInt(int16_t(d->marks.lastPointerY)));
}

void StopMarkTimer(DisplayData *d) {
    if (d->marks.dragging && d->self)
        StopTimer(d->self, TID_AUTOSCROLL);
}
