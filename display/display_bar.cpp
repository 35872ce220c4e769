// The display's scroll bar and what it shows of the view.
#include "display/display_bar.h"

#include "display/view_rows.h"
#include "display/view_update.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"

#include <algorithm>

// Keeps the two scroll bars in step with the view and remembers the state last sent to each, so an
// equal one is not sent again. ScrollBarFor turns the view's distance from the newest line into a
// position, and AgeAtPosition turns a position back. PlaceDisplay records the area, which
// SyncAcrossBar reuses to lay everything out again when the lower bar comes or goes. After
// appends, SyncScrollBarSoon starts a timer and ScrollBarTick ends the wait.
void CreateDisplayScrollBar(DisplayScrollBar *b, Window parent, Window display,
                            const DisplayView &v, const Scrollback &ring) {
    b->display = display;
    if (display && parent) {
        b->window = CreateScrollBar(parent, display, ID_DISPLAY_SCROLLBAR);
        b->across = CreateScrollBar(parent, display, ID_DISPLAY_HSCROLLBAR, BarAxis::Horizontal);
    }
    b->shown = ScrollBarState{};
    SyncScrollBar(b, v, ring);
}

void DropScrollBar(DisplayScrollBar *b) {
    if (b->window)
        DestroyWindow(b->window);
    if (b->across)
        DestroyWindow(b->across);
    // Cleared handles make the later sync and placement calls skip the bars.
    b->window = b->across = 0;
}

void PlaceDisplay(DisplayScrollBar *b, Window display, const Rect &area) {
    // Kept even for an empty area, because SyncAcrossBar judges from it whether the lower bar
    // fits.
    b->area = area;
    b->placed = true;
    const int32_t width = area.right - area.left, height = area.top - area.bottom;
    if (width <= 0 || height <= 0) {
        ShowWindow(display, false);
        if (b->window)
            ShowWindow(b->window, false);
        if (b->across)
            ShowWindow(b->across, false);
        return;
    }
    int32_t barWidth = b->window ? ScrollBarWidth() : 0;
    // With a bar 16 wide, an area 32 wide goes without it, while one 33 wide leaves the display
    // 17.
    if (barWidth > 0 && width <= 2 * barWidth)
        barWidth = 0;
    // A bar no longer than its two arrows cannot be worked: a window too narrow or too low
    // for it goes without it.
    int32_t barHeight = b->across && b->acrossOn ? ScrollBarWidth() : 0;
    if (barHeight > 0 && (height <= 2 * barHeight || width - barWidth <= 2 * barHeight))
        barHeight = 0;
    // Vertical coordinates grow upward, so the display's lower edge is raised to make room for the
    // bar below.
    SetWindowRect(display, area.left, area.bottom + barHeight, width - barWidth,
                  height - barHeight);
    ShowWindow(display, true);
    if (b->window) {
        if (barWidth > 0)
            SetWindowRect(b->window, area.left + width - barWidth, area.bottom, barWidth, height);
        ShowWindow(b->window, barWidth > 0);
    }
    if (b->across) {
        if (barHeight > 0)
            SetWindowRect(b->across, area.left, area.bottom, width - barWidth, barHeight);
        ShowWindow(b->across, barHeight > 0);
    }
}

uint32_t WidestShownLine(const DisplayView &v, const Scrollback &ring, uint32_t rows) {
    uint32_t widest = 0;
    uint32_t s = v.bottom;
    // The count from linesFrom ends the walk at the oldest line when the view has more rows than
    // the ring has lines.
    for (uint32_t r = 0, lines = ring.linesFrom(s); r < rows && r < lines; ++r, s = SlotBefore(s))
        widest = std::max(widest, LineWidth(ring.shown(s), CellsOfSlot(v, s)));
    return widest;
}

bool SyncAcrossBar(DisplayScrollBar *b, DisplayView *v, const Scrollback &ring) {
    if (!b->across)
        return false;
    bool on = false;
    uint32_t widest = 0;
    const int32_t room = ScrollBarWidth() * 2;
    // Matches the limits in PlaceDisplay with both bars present: more than three bar widths across
    // and two high. Otherwise the bar could count as on while placement hides it.
    const bool fits = !b->placed || (b->area.right - b->area.left > room + ScrollBarWidth() &&
                                     b->area.top - b->area.bottom > room);
    if (!v->counts.layout.wrap && v->rowHeight > 0 && fits) {
        // Rounded up: a bar 16 high over rows of 12 covers 2 rows.
        const uint32_t barRows = uint32_t((ScrollBarWidth() + v->rowHeight - 1) / v->rowHeight);
        // Shown, it keeps to the rows it leaves; hidden, it looks at those alone, so that the
        // rows it frees or takes cannot turn it straight back.
        const uint32_t rows = b->acrossOn
                                  ? v->visibleRows + barRows
                                  : (v->visibleRows > barRows ? v->visibleRows - barRows : 0);
        widest = WidestShownLine(*v, ring, std::max(rows, v->visibleRows));
        // A view already moved sideways keeps the bar even when no wide line is left, so the user
        // can move back.
        on = WidestShownLine(*v, ring, rows) > v->columns || v->sideways > 0;
    }
    bool changed = false;
    if (on != b->acrossOn) {
        // Set before PlaceDisplay, which reads it to decide on the bar's height.
        b->acrossOn = on;
        changed = true;
        // Reached when wrapping or a small area rules the bar out; without it nothing could bring
        // the view back to column 0.
        if (!on && v->sideways > 0) {
            v->sideways = 0;
            RepaintAll(v);
        }
        if (b->placed && b->display)
            PlaceDisplay(b, b->display, b->area);
    }
    if (on) {
        ScrollBarState s;
        s.maximum = int32_t(widest > v->columns ? widest - v->columns : 0);
        // Keeps the position within the range: widest 120, columns 80 and sideways 50 give a
        // maximum of 50, not 40.
        s.maximum = std::max<int32_t>(s.maximum, int32_t(v->sideways));
        s.page = int32_t(v->columns);
        s.position = int32_t(v->sideways);
        if (s != b->acrossShown) {
            b->acrossShown = s;
            SetScrollBar(b->across, s);
        }
    }
    return changed;
}

ScrollBarState ScrollBarFor(const DisplayView &v, const Scrollback &ring) {
    ScrollBarState s;
    const uint32_t range = ViewRange(v, ring);
    const uint32_t age = ViewAge(v, ring);
    s.maximum = int32_t(range);
    s.page = int32_t(v.visibleRows);
    // Position runs opposite to age: with range 100, age 0 gives 100 at the bottom and age 70
    // gives 30.
    s.position = age < range ? int32_t(range - age) : 0;
    return s;
}

uint32_t AgeAtPosition(const DisplayView &v, const Scrollback &ring, int32_t position) {
    const uint32_t range = ViewRange(v, ring);
    // Positions outside the range are clamped to the oldest or newest view; with range 100,
    // position 30 gives age 70.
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
    // A pending tick reads the view and ring when it fires, so further appends need not start
    // another.
    if (!b->window || b->timerOn || ScrollBarFor(v, ring) == b->shown)
        return;
    b->timerOn = StartTimer(b->display, TID_SCROLLBAR, SCROLLBAR_PERIOD_MS) ? 1 : 0;
    // Without a timer no tick would come, so the bar is set at once.
    if (!b->timerOn)
        SyncScrollBar(b, v, ring);
}

void ScrollBarTick(DisplayScrollBar *b, const DisplayView &v, const Scrollback &ring) {
    // Each wait lasts one tick; the next append that changes the bar starts the timer again.
    if (b->timerOn)
        StopTimer(b->display, TID_SCROLLBAR);
    b->timerOn = 0;
    SyncScrollBar(b, v, ring);
}
