// The view's moves through the ring: following appends and erasing, review mode on and off,
// and its pages and lines. Each repaints or scrolls what it changed (view_update.h).
#pragma once

#include "display/scrollback.h"
#include "display/view.h"

#include <cstdint>

// After the ring took an append (`wasFull`: it held kRingSlots lines before): outside review
// mode the view shows the newest line. In review mode it stays while its lines exist; once
// the ring overwrites the oldest line it shows, it moves on so that its top row holds the
// oldest line.
ViewMove ViewFollowAppend(DisplayView *v, const Scrollback &ring, AppendResult r, bool wasFull);
// After the ring was erased: onto its one empty line. Review mode stays.
void ViewOntoNewest(DisplayView *v, const Scrollback &ring);

// Review mode on, or off with a jump back to the newest line and a repaint; true if changed.
bool ViewEnterReview(DisplayView *v);
bool ViewLeaveReview(DisplayView *v, const Scrollback &ring);

// The review keys' moves, which leave review mode alone. Back a window of lines, or less so
// that the oldest line ends on the top row; forward a window of lines, as far as the place
// the user first moved back from; one line back or forward, scrolling the screen.
void ViewPageBack(DisplayView *v, const Scrollback &ring);
void ViewPageForward(DisplayView *v);
void ViewLineBack(DisplayView *v, const Scrollback &ring);
void ViewLineForward(DisplayView *v);
// Moves of more lines than the window shows: one whole repaint rather than a scroll per row.
void ViewJumpBack(DisplayView *v, uint32_t lines);
void ViewJumpForward(DisplayView *v, uint32_t lines);
// Puts slot s, `lines` lines older than the lowest row, on the lowest row (a search's find).
// The caller repaints.
void ViewShowOlder(DisplayView *v, uint32_t s, uint32_t lines);
