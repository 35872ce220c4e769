// What the display does to more than one of its parts, each part in turn: text arriving and
// the ring erased, the font and the window's size, the found line's highlight, and what
// follows every message (the found line and the scroll bar). The window's procedure calls
// these, and so do the tests of a display without a window.
#pragma once

#include "core/owned_text.h"
#include "display/scrollback.h"
#include "display/view.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <string_view>

struct DisplayData;

// Stores text in the ring (taking it over), or a piece the caller keeps (copied); the mark
// loses each line the ring overwrites, and the view follows (view.h). *moved tells the
// frame what to scroll and repaint.
AppendResult AppendText(DisplayData *d, OwnedText text, ViewMove *moved = nullptr);
AppendResult AppendPiece(DisplayData *d, std::string_view text, ViewMove *moved = nullptr);
// Empties the ring to one empty line, the view onto it and the mark. Review mode stays; the
// caller repaints.
void EraseDisplay(DisplayData *d);

// Picks the display font for `points` and fits the rows to it; repaints. True if chosen.
bool SetDisplayFont(DisplayData *d, int32_t points);
// The window's new rectangle; repaints.
void ResizeDisplay(DisplayData *d, const Rect &clientRect);

// Highlights the line in slot s (ending an older highlight) and watches for the next key or
// click to end it.
void ShowFoundLine(DisplayData *d, uint32_t s);
// Ends the highlight and repaints its row.
void EndFoundLine(DisplayData *d);
// The next input after the find with this token was seen (MSG_INPUTSEEN).
void FoundInputSeen(DisplayData *d, MsgParam token);
// Ends the highlight when the ring no longer holds the found line (overwritten, erased).
void CheckFoundLine(DisplayData *d);

// After every message but a paint, the found line and the scroll bar follow the ring and the
// view; after appends the bar follows at its next tick.
void FollowView(DisplayData *d);
void FollowAppends(DisplayData *d);
