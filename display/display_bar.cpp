// The display's scroll bar and what it shows of the view.
#include "display/display_bar.h"

#include "display/view_rows.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"

void CreateDisplayScrollBar(DisplayScrollBar *b, Window parent, Window display,
                            const DisplayView &v, const Scrollback &ring) {
    b->display = display;
    if (display && parent)
        b->window = CreateScrollBar(parent, display, ID_DISPLAY_SCROLLBAR);
    b->shown = ScrollBarState{};
    SyncScrollBar(b, v, ring);
}

void DropScrollBar(DisplayScrollBar *b) {
    if (b->window)
        DestroyWindow(b->window);
    b->window = 0;
}

void PlaceDisplay(const DisplayScrollBar &b, Window display, const Rect &area) {
    const int32_t width = area.right - area.left, height = area.top - area.bottom;
    if (width <= 0 || height <= 0) {
        ShowWindow(display, false);
        if (b.window)
            ShowWindow(b.window, false);
        return;
    }
    int32_t barWidth = b.window ? ScrollBarWidth() : 0;
    if (barWidth > 0 && width <= 2 * barWidth)
        barWidth = 0;
    SetWindowRect(display, area.left, area.bottom, width - barWidth, height);
    ShowWindow(display, true);
    if (b.window) {
        if (barWidth > 0)
            SetWindowRect(b.window, area.left + width - barWidth, area.bottom, barWidth, height);
        ShowWindow(b.window, barWidth > 0);
    }
}

ScrollBarState ScrollBarFor(const DisplayView &v, const Scrollback &ring) {
    ScrollBarState s;
    const uint32_t range = ViewRange(v, ring);
    const uint32_t age = ViewAge(v, ring);
    s.maximum = int32_t(range);
    s.page = int32_t(v.visibleRows);
    s.position = age < range ? int32_t(range - age) : 0;
    return s;
}

uint32_t AgeAtPosition(const DisplayView &v, const Scrollback &ring, int32_t position) {
    const uint32_t range = ViewRange(v, ring);
    return position <= 0 ? range : position >= int32_t(range) ? 0 : range - uint32_t(position);
}

void SyncScrollBar(DisplayScrollBar *b, const DisplayView &v, const Scrollback &ring) {
    if (!b->window)
        return;
    const ScrollBarState s = ScrollBarFor(v, ring);
    if (s == b->shown)
        return;
    b->shown = s;
    SetScrollBar(b->window, s);
}

void SyncScrollBarSoon(DisplayScrollBar *b, const DisplayView &v, const Scrollback &ring) {
    if (!b->window || b->timerOn || ScrollBarFor(v, ring) == b->shown)
        return;
    b->timerOn = StartTimer(b->display, TID_SCROLLBAR, SCROLLBAR_PERIOD_MS) ? 1 : 0;
    if (!b->timerOn)
        SyncScrollBar(b, v, ring);
}

void ScrollBarTick(DisplayScrollBar *b, const DisplayView &v, const Scrollback &ring) {
    if (b->timerOn)
        StopTimer(b->display, TID_SCROLLBAR);
    b->timerOn = 0;
    SyncScrollBar(b, v, ring);
}
