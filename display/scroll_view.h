// The mouse's way through the ring: the wheel, and the scroll bar beside the display. Both
// move the view by the rules of review mode's keys.
#pragma once

#include <cstdint>

struct DisplayData;

// Lines the view moves for one notch of the wheel.
constexpr uint32_t kWheelLines = 3;

// A turn of the wheel (MSG_WHEEL): each whole notch away from the user acts as the key Up
// three times, entering review mode first as PgUp does; towards the user as Down three
// times, which leaves review mode at the newest line. Parts of a notch add up.
void WheelTurn(DisplayData *d, int32_t turn);
// The user moved the scroll bar to `position` (0 puts the oldest line on the top row): the
// view moves there as Up or Down would take it, entering review mode when it leaves the
// newest line and leaving it when it comes back to it.
void ScrollBarMoved(DisplayData *d, int32_t position);
