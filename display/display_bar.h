// The display's scroll bars: a control beside the display in its parent that shows where the
// view stands in the ring, set when the view or the ring changed, a few times a second while
// appends pour in; and, while long lines are cut at the window's edge, one below the display
// that appears when a line it shows is wider than the window and moves the view sideways.
#pragma once

#include "display/scrollback.h"
#include "display/view.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

#include <cstdint>

struct DisplayScrollBar {
    Window window = 0;    // the bar, 0 when there is none
    Window display = 0;   // its owner, whose timer paces the bar after appends
    ScrollBarState shown; // what the bar was last set to
    uint32_t timerOn = 0; // appends wait for its tick to set the bar
    // The bar below the display, 0 when there is none; whether it is shown and what it was
    // last set to; and the area the display and its bars were placed in.
    Window across = 0;
    bool acrossOn = false;
    ScrollBarState acrossShown;
    Rect area;
    bool placed = false;
};

// Makes the bars, hidden, beside and below `display` in `parent`, and sets them for the view.
void CreateDisplayScrollBar(DisplayScrollBar *b, Window parent, Window display,
                            const DisplayView &v, const Scrollback &ring);
// Destroys the bars; the display goes on without them.
void DropScrollBar(DisplayScrollBar *b);
// Places the display window and its bars (along its right edge; along its bottom edge while
// that one is on) in the display's parent, together in `area`, and shows them. A window too
// narrow for the display and a bar goes without the bar beside it; an empty area hides them
// all (a display the user does not see now).
void PlaceDisplay(DisplayScrollBar *b, Window display, const Rect &area);

// The bar below, for a view whose lines are cut at its edge: on while a line it shows is
// wider than the window (or the view is moved sideways), so that the rest can be seen; off
// when none is, taking the rows it frees into account so that it does not come and go. Its
// range is the widest such line's columns, its page the window's, its place the view's.
// Turning it on or off places the display again (which resizes it). True if it changed.
bool SyncAcrossBar(DisplayScrollBar *b, DisplayView *v, const Scrollback &ring);
// The widest of the lines on the `rows` lowest rows of the view, in columns.
uint32_t WidestShownLine(const DisplayView &v, const Scrollback &ring, uint32_t rows);

// The bar's range, page and position for the view as it stands: the ring's lines, the
// window's rows, and the view's distance from the newest line.
ScrollBarState ScrollBarFor(const DisplayView &v, const Scrollback &ring);
// The view's distance from the newest line that puts the bar at `position` (0 puts the oldest
// line on the top row).
uint32_t AgeAtPosition(const DisplayView &v, const Scrollback &ring, int32_t position);
// Sets the bar when the view or the ring changed since it was last set.
void SyncScrollBar(DisplayScrollBar *b, const DisplayView &v, const Scrollback &ring);
// The same after appends: at the next tick of TID_SCROLLBAR, so that a flood sets the bar a
// few times a second rather than once a line.
void SyncScrollBarSoon(DisplayScrollBar *b, const DisplayView &v, const Scrollback &ring);
void ScrollBarTick(DisplayScrollBar *b, const DisplayView &v, const Scrollback &ring);
