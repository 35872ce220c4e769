// The view's moves through the ring: following appends and erasing, review mode on and off,
// and its pages and lines. Each repaints or scrolls what it changed (view_update.h).
#pragma once

#include "display/scrollback.h"
#include "display/view.h"

#include <cstdint>

// What an append did, as the view follows it: how the ring changed, whether it held
// kRingSlots lines before, the rows of its newest line before (the line it continued), and
// the first byte of the newest line that changed.
struct RingChange {
    AppendResult result = AppendResult::NewestChanged;
    bool wasFull = false;
    uint32_t rowsBefore = 1;
    size_t changedFrom = 0;
};
// After the ring took an append: outside review mode the view shows the newest line's last
// row. In review mode it stays while its lines exist; once the ring overwrites the oldest line
// it shows, it moves on so that its top row holds the oldest line.
ViewMove ViewFollowAppend(DisplayView *v, const Scrollback &ring, const RingChange &c);
// After the ring was erased: onto its one empty line. Review mode stays.
void ViewOntoNewest(DisplayView *v, const Scrollback &ring);

// Review mode on, or off with a jump back to the newest line and a repaint; true if changed.
bool ViewEnterReview(DisplayView *v);
bool ViewLeaveReview(DisplayView *v, const Scrollback &ring);

// The review keys' moves, which leave review mode alone; they count rows, which are lines
// when lines are cut. Back a window of rows, or less so that the oldest line ends on the top
// row; forward a window of rows, as far as the place the user first moved back from; one row
// back or forward, scrolling the screen.
void ViewPageBack(DisplayView *v, const Scrollback &ring);
void ViewPageForward(DisplayView *v);
void ViewLineBack(DisplayView *v, const Scrollback &ring);
void ViewLineForward(DisplayView *v);
// Moves of more rows than the window shows: one whole repaint rather than a scroll per row.
void ViewJumpBack(DisplayView *v, uint32_t rows);
void ViewJumpForward(DisplayView *v, uint32_t rows);
// Puts slot s, `lines` lines older than the lowest row's line, with its last row on the lowest
// row (a search's find). The caller repaints.
void ViewShowOlder(DisplayView *v, uint32_t s, uint32_t lines);
