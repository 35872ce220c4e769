// The wheel and the scroll bar of the display: moves through the ring by review's rules.
#include "display/scroll_view.h"

#include "display/display_window.h"
#include "display/review.h"
#include "display/view_text.h"
#include "display/view_update.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"

void CreateDisplayScrollBar(DisplayData *d) {
    if (d->uiContext && d->parent)
        d->scrollBar = CreateScrollBar(d->parent, d->uiContext, ID_DISPLAY_SCROLLBAR);
    d->scrollShown = ScrollBarState{};
    SyncScrollBar(d);
}

void PlaceDisplay(Window display, int32_t x, int32_t y, int32_t width, int32_t height) {
    const DisplayData *d = DisplayDataOf(display);
    Window bar = d ? d->scrollBar : 0;
    int32_t barWidth = bar ? ScrollBarWidth() : 0;
    // A window too narrow for both keeps the text and goes without the bar.
    if (barWidth > 0 && width <= 2 * barWidth)
        barWidth = 0;
    SetWindowRect(display, x, y, width - barWidth, height);
    ShowWindow(display, true);
    if (bar) {
        if (barWidth > 0)
            SetWindowRect(bar, x + width - barWidth, y, barWidth, height);
        ShowWindow(bar, barWidth > 0);
    }
}

void WheelTurn(DisplayData *d, int32_t turn) {
    // A turn against the notches gathered so far starts afresh, as the user expects.
    if ((turn > 0 && d->wheelTurn < 0) || (turn < 0 && d->wheelTurn > 0))
        d->wheelTurn = 0;
    d->wheelTurn += turn;
    const int32_t notches = d->wheelTurn / kWheelNotch;
    d->wheelTurn -= notches * kWheelNotch;
    if (notches > 0) {
        if (!d->reviewMode)
            SetReview(d, true);
        for (uint32_t i = 0; i < uint32_t(notches) * kWheelLines; ++i)
            ReviewLineUp(d);
    } else if (notches < 0) {
        for (uint32_t i = 0; i < uint32_t(-notches) * kWheelLines && d->reviewMode; ++i)
            ReviewLineDown(d);
    }
}

// The view's distance from the newest line: its true place, lines that arrived while
// reviewing included.
static uint32_t view_age(const DisplayData *d) {
    return SlotAge(d, d->bottom);
}

static uint32_t scroll_range(const DisplayData *d) {
    return d->ring.lineCount > d->visibleRows ? d->ring.lineCount - d->visibleRows : 0;
}

ScrollBarState ScrollBarFor(const DisplayData *d) {
    ScrollBarState s;
    const uint32_t range = scroll_range(d);
    const uint32_t age = view_age(d);
    s.maximum = int32_t(range);
    s.page = int32_t(d->visibleRows);
    s.position = age < range ? int32_t(range - age) : 0;
    return s;
}

void SyncScrollBar(DisplayData *d) {
    if (!d->scrollBar)
        return;
    const ScrollBarState s = ScrollBarFor(d);
    if (s == d->scrollShown)
        return;
    d->scrollShown = s;
    SetScrollBar(d->scrollBar, s);
}

void SyncScrollBarSoon(DisplayData *d) {
    if (!d->scrollBar || d->scrollTimerOn || ScrollBarFor(d) == d->scrollShown)
        return;
    d->scrollTimerOn = StartTimer(d->uiContext, TID_SCROLLBAR, SCROLLBAR_PERIOD_MS) ? 1 : 0;
    if (!d->scrollTimerOn)
        SyncScrollBar(d);
}

void ScrollBarTick(DisplayData *d) {
    if (d->scrollTimerOn)
        StopTimer(d->uiContext, TID_SCROLLBAR);
    d->scrollTimerOn = 0;
    SyncScrollBar(d);
}

// A move of more rows than the window shows repaints it once rather than scrolling row by
// row; the offset counts the lines moved, as the keys count them.
static void jump_back(DisplayData *d, uint32_t k) {
    d->bottom = SlotMinus(d->bottom, k);
    d->reviewOffset += k;
    RepaintAll(d);
}

static void jump_forward(DisplayData *d, uint32_t k) {
    d->bottom = SlotPlus(d->bottom, k);
    d->reviewOffset = k < d->reviewOffset ? d->reviewOffset - k : 0;
    RepaintAll(d);
}

void ScrollBarMoved(DisplayData *d, int32_t position) {
    const uint32_t range = scroll_range(d);
    const uint32_t to = position <= 0 ? range : position >= int32_t(range) ? 0 : range - position;
    const uint32_t age = view_age(d);
    if (to > age) {
        if (!d->reviewMode)
            SetReview(d, true);
        const uint32_t k = to - age;
        if (k < d->visibleRows)
            for (uint32_t i = 0; i < k; ++i)
                ReviewLineUp(d);
        else
            jump_back(d, k);
    } else if (to < age && d->reviewMode) {
        const uint32_t k = age - to;
        if (to == 0) {
            SetReview(d, false); // back at the newest line
        } else if (k < d->visibleRows && k < d->reviewOffset) {
            for (uint32_t i = 0; i < k; ++i)
                ReviewLineDown(d);
        } else {
            jump_forward(d, k);
        }
    }
}
