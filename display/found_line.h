// The line a search found, highlighted until the user's next key or click.
#pragma once

#include "display/display_data.h"

#include <cstdint>

// Background of the found line.
constexpr Color COLOR_FOUND = 0xFFE880;

// Highlights the line in slot s and watches for the next key or click to end it.
void ShowFound(DisplayData *d, uint32_t s);
// Ends the highlight (MSG_INPUTSEEN with this find's token, or any time) and repaints the row.
void EndFound(DisplayData *d);
void FoundInputSeen(DisplayData *d, MsgParam token);
// Whether slot s is drawn highlighted.
bool SlotFound(const DisplayData *d, uint32_t s);
// Ends the highlight when the ring no longer holds the found line (overwritten, erased).
void CheckFoundLine(DisplayData *d);
