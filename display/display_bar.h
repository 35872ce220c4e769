// The display's scroll bar: a control beside the display in its parent that shows where the
// view stands in the ring, set when the view or the ring changed, a few times a second while
// appends pour in.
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
};

// Makes the bar, hidden, beside `display` in `parent`, and sets it for the view.
void CreateDisplayScrollBar(DisplayScrollBar *b, Window parent, Window display,
                            const DisplayView &v, const Scrollback &ring);
// Destroys the bar; the display goes on without one.
void DropScrollBar(DisplayScrollBar *b);
// Places the display window and its bar (along its right edge) in the display's parent,
// together in `area`, and shows both. A window too narrow for both goes without the bar; an
// empty area hides both (a display the user does not see now).
void PlaceDisplay(const DisplayScrollBar &b, Window display, const Rect &area);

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
