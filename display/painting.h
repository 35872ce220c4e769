// Drawing the visible rows of the display window.
#pragma once

struct DisplayData;
class PaintContext;

// Clears the update rectangle to white and draws every visible row bottom-up, as of the last
// flush of the appends' scrolling: each row by itself, its line in blue while marked, on the
// found line's colour while highlighted.
void PaintDisplay(const DisplayData *d, PaintContext *pc);
