// The scroll bar control, vertical or horizontal: where a view stands in what it shows a part
// of, and the user's moves of it reported to its owner.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>

// Range and place of a scroll bar: positions 0 (top) to maximum, a page of `page` units.
struct ScrollBarState {
    int32_t maximum = 0;
    int32_t page = 0;
    int32_t position = 0;
    bool operator==(const ScrollBarState &) const = default;
};

enum class BarAxis { Vertical, Horizontal };

// A scroll bar child of `parent`, created hidden; every move the user makes (dragging the
// thumb, the arrows, a click in the trough, the wheel over it) is sent to `owner` as
// MSG_CONTROL with MakeControlParam(id, CN_SCROLL) and the new position. 0 when the parent
// has no window on the screen. A horizontal bar's positions go from left to right.
Window CreateScrollBar(Window parent, Window owner, uint32_t id, BarAxis axis = BarAxis::Vertical);
// Sets the range, page and position; the owner is not told of it.
void SetScrollBar(Window sb, const ScrollBarState &state);
ScrollBarState QueryScrollBar(Window sb);
// The bar's colours: a dark thumb on a light trough, or on the dark theme a light thumb on a
// dark trough. A new bar has the light look.
void SetScrollBarDark(Window sb, bool dark);
// The width the window system gives a vertical scroll bar, the height of a horizontal one
// (pixels).
int32_t ScrollBarWidth();
