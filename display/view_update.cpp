// Repainting and scrolling of the display window, with appends coalesced per frame.
#include "display/view_update.h"
#include "resources/timer_ids.h"

int32_t RowHeight(const DisplayData *d) {
    return d->currentFont ? d->currentFont->maxBaselineExt : 0;
}

uint32_t FittingRows(const DisplayData *d) {
    int32_t h = RowHeight(d);
    int32_t height = d->clientRect.top - d->clientRect.bottom;
    return h > 0 && height > 0 ? uint32_t(height / h) : 0;
}

static void stop_repaint_timer(DisplayData *d) {
    if (d->repaintTimerOn && d->uiContext)
        StopTimer(d->uiContext, TID_REPAINT);
    d->repaintTimerOn = 0;
}

// The timer runs while frames follow each other: it is started by a change that is painted
// at once, and stopped by the first tick that finds nothing to paint. Restarting a running
// timer would postpone its tick, and a steady flood would then never see one.
static void start_repaint_timer(DisplayData *d) {
    if (d->repaintTimerOn || !d->uiContext)
        return;
    d->repaintTimerOn = StartTimer(d->uiContext, TID_REPAINT, REPAINT_PERIOD_MS) ? 1 : 0;
}

// The screen shows the view as it is now, or will once what is invalidated is painted.
static void view_shown(DisplayData *d) {
    d->pendingRows = 0;
    d->pendingLowestRow = 0;
    d->shownBottom = d->bottom;
}

void RepaintAll(DisplayData *d) {
    // A whole repaint shows the current state, so whatever was queued is done with it.
    view_shown(d);
    if (d->uiContext)
        InvalidateRect(d->uiContext, nullptr);
}

static void invalidate_row(DisplayData *d, int32_t row) {
    int32_t h = RowHeight(d);
    Rect r{0, row * h, d->clientRect.right, (row + 1) * h};
    if (d->uiContext && h > 0)
        InvalidateRect(d->uiContext, &r);
}

static void scroll_rows(DisplayData *d, int32_t rows) {
    int32_t h = RowHeight(d);
    if (!d->uiContext || h <= 0 || rows == 0)
        return;
    ScrollWindow(d->uiContext, rows * h);
    // Above the top whole row lies a strip no row covers; a scroll moves row text into it
    // (up) or leaves the top row only partly uncovered (down). Repaint from the top row up.
    int32_t rowsUp = rows < 0 ? -rows : 0;
    int32_t from = (int32_t(d->visibleRows) - rowsUp) * h;
    Rect top{0, from < 0 ? 0 : from, d->clientRect.right, d->clientRect.top};
    if (top.top > top.bottom)
        InvalidateRect(d->uiContext, &top);
}

// Rows and scrolls asked for directly are counted from the view as it is now, so what the
// appends queued is carried out first.
void RepaintRow(DisplayData *d, int32_t row) {
    FlushView(d);
    invalidate_row(d, row);
}

void ScrollRows(DisplayData *d, int32_t rows) {
    FlushView(d);
    scroll_rows(d, rows);
}

void NoteViewMove(DisplayData *d, const ViewMove &m) {
    uint64_t rows = uint64_t(d->pendingRows) + m.rowsUp;
    // Past the visible rows the next flush repaints the whole window; the count stops there.
    d->pendingRows = uint32_t(rows <= uint64_t(d->visibleRows) + 1 ? rows : d->visibleRows + 1);
    if (m.lowestChanged)
        d->pendingLowestRow = 1;
}

// Between frames a change is painted at once; while one is open it waits for the tick.
void ScheduleFlush(DisplayData *d) {
    if (d->pendingRows == 0 && !d->pendingLowestRow)
        return;
    if (d->repaintTimerOn)
        return;
    ShowViewNow(d);
    start_repaint_timer(d);
}

void QueueViewMove(DisplayData *d, const ViewMove &m) {
    NoteViewMove(d, m);
    ScheduleFlush(d);
}

void FrameTick(DisplayData *d) {
    if (d->pendingRows == 0 && !d->pendingLowestRow) {
        stop_repaint_timer(d);
        return;
    }
    ShowViewNow(d);
}

void FlushView(DisplayData *d) {
    uint32_t rows = d->pendingRows;
    bool lowest = d->pendingLowestRow != 0;
    if (rows >= d->visibleRows) {
        RepaintAll(d);
        return;
    }
    // The scroll first paints what is still due on the view it was due for, which is the
    // view of the last flush until the one below.
    if (rows > 0)
        scroll_rows(d, int32_t(rows)); // the uncovered rows include the lowest one
    view_shown(d);
    // The line that was on the lowest row changed after it was drawn, and the scroll carried
    // its old pixels up with it.
    if (lowest)
        invalidate_row(d, int32_t(rows));
}

void ShowViewNow(DisplayData *d) {
    FlushView(d);
    if (d->uiContext)
        UpdateWindow(d->uiContext);
}
