// The mouse's way through the ring: the wheel, and the scroll bar beside the display that
// shows where the view stands. Both move the view by the rules of review mode's keys.
#pragma once

#include "display/display_data.h"

#include <cstdint>

// Lines the view moves for one notch of the wheel.
constexpr uint32_t kWheelLines = 3;
// A notch of the wheel, in the units of MSG_WHEEL.
constexpr int32_t kWheelNotch = 120;

// Makes the display's scroll bar, hidden, beside it in its parent.
void CreateDisplayScrollBar(DisplayData *d);
// Places the display window and its scroll bar (along its right edge) in the display's
// parent, at x, y (lower left), together width by height, and shows both.
void PlaceDisplay(Window display, int32_t x, int32_t y, int32_t width, int32_t height);

// A turn of the wheel (MSG_WHEEL): each whole notch away from the user acts as the key Up
// three times, entering review mode first as PgUp does; towards the user as Down three
// times, which leaves review mode at the newest line. Parts of a notch add up.
void WheelTurn(DisplayData *d, int32_t turn);
// The user moved the scroll bar to `position` (0 puts the oldest line on the top row): the
// view moves there as Up or Down would take it, entering review mode when it leaves the
// newest line and leaving it when it comes back to it.
void ScrollBarMoved(DisplayData *d, int32_t position);
// The scroll bar's range, page and position for the view as it stands: the ring's lines,
// the window's rows, and the view's distance from the newest line.
ScrollBarState ScrollBarFor(const DisplayData *d);
// Sets the scroll bar when the view or the ring changed since it was last set.
void SyncScrollBar(DisplayData *d);
// The same after appends: at the next tick of TID_SCROLLBAR, so that a flood sets the bar a
// few times a second rather than once a line.
void SyncScrollBarSoon(DisplayData *d);
void ScrollBarTick(DisplayData *d);
