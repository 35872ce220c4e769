// Repainting and scrolling of the display window, with appends coalesced per frame.
#include "display/view_update.h"

#include "display/view_rows.h"
#include "resources/timer_ids.h"

void StopFrames(DisplayView *v) {
    if (v->repaintTimerOn && v->window)
        StopTimer(v->window, TID_REPAINT);
    v->repaintTimerOn = 0;
}

// The timer runs while frames follow each other: it is started by a change that is painted
// at once, and stopped by the first tick that finds nothing to paint. Restarting a running
// timer would postpone its tick, and a steady flood would then never see one.
static void start_repaint_timer(DisplayView *v) {
    if (v->repaintTimerOn || !v->window)
        return;
    v->repaintTimerOn = StartTimer(v->window, TID_REPAINT, REPAINT_PERIOD_MS) ? 1 : 0;
}

// The screen shows the view as it is now, or will once what is invalidated is painted.
static void view_shown(DisplayView *v) {
    v->pendingRows = 0;
    v->pendingLowestRow = 0;
    v->shownBottom = v->bottom;
}

void RepaintAll(DisplayView *v) {
    // A whole repaint shows the current state, so whatever was queued is done with it.
    view_shown(v);
    if (v->window)
        InvalidateRect(v->window, nullptr);
}

static void invalidate_row(DisplayView *v, int32_t row) {
    int32_t h = v->rowHeight;
    Rect r{0, row * h, v->clientRect.right, (row + 1) * h};
    if (v->window && h > 0)
        InvalidateRect(v->window, &r);
}

static void scroll_rows(DisplayView *v, int32_t rows) {
    int32_t h = v->rowHeight;
    if (!v->window || h <= 0 || rows == 0)
        return;
    ScrollWindow(v->window, rows * h);
    // Above the top whole row lies a strip no row covers; a scroll moves row text into it
    // (up) or leaves the top row only partly uncovered (down). Repaint from the top row up.
    int32_t rowsUp = rows < 0 ? -rows : 0;
    int32_t from = (int32_t(v->visibleRows) - rowsUp) * h;
    Rect top{0, from < 0 ? 0 : from, v->clientRect.right, v->clientRect.top};
    if (top.top > top.bottom)
        InvalidateRect(v->window, &top);
}

// Rows and scrolls asked for directly are counted from the view as it is now, so what the
// appends queued is carried out first.
void RepaintRow(DisplayView *v, int32_t row) {
    FlushView(v);
    invalidate_row(v, row);
}

void RepaintSlot(DisplayView *v, uint32_t s) {
    FlushView(v);
    uint32_t row = 0;
    if (RowOfSlot(*v, v->bottom, s, &row))
        RepaintRow(v, int32_t(row));
}

void ScrollRows(DisplayView *v, int32_t rows) {
    FlushView(v);
    scroll_rows(v, rows);
}

void NoteViewMove(DisplayView *v, const ViewMove &m) {
    uint64_t rows = uint64_t(v->pendingRows) + m.rowsUp;
    // Past the visible rows the next flush repaints the whole window; the count stops there.
    v->pendingRows = uint32_t(rows <= uint64_t(v->visibleRows) + 1 ? rows : v->visibleRows + 1);
    if (m.lowestChanged)
        v->pendingLowestRow = 1;
}

// Between frames a change is painted at once; while one is open it waits for the tick.
void ScheduleFlush(DisplayView *v) {
    if (v->pendingRows == 0 && !v->pendingLowestRow)
        return;
    if (v->repaintTimerOn)
        return;
    ShowViewNow(v);
    start_repaint_timer(v);
}

void QueueViewMove(DisplayView *v, const ViewMove &m) {
    NoteViewMove(v, m);
    ScheduleFlush(v);
}

void FrameTick(DisplayView *v) {
    if (v->pendingRows == 0 && !v->pendingLowestRow) {
        StopFrames(v);
        return;
    }
    ShowViewNow(v);
}

void FlushView(DisplayView *v) {
    uint32_t rows = v->pendingRows;
    bool lowest = v->pendingLowestRow != 0;
    if (rows >= v->visibleRows) {
        RepaintAll(v);
        return;
    }
    // The scroll first paints what is still due on the view it was due for, which is the
    // view of the last flush until the one below.
    if (rows > 0)
        scroll_rows(v, int32_t(rows)); // the uncovered rows include the lowest one
    view_shown(v);
    // The line that was on the lowest row changed after it was drawn, and the scroll carried
    // its old pixels up with it.
    if (lowest)
        invalidate_row(v, int32_t(rows));
}

void ShowViewNow(DisplayView *v) {
    FlushView(v);
    if (v->window)
        UpdateWindow(v->window);
}
