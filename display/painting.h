// Drawing the visible rows of the display window.
#pragma once

#include "display/display_data.h"

class PaintContext;

// Clears the update rectangle to white and draws every visible row bottom-up, marked lines
// in blue, as of the last flush of the appends' scrolling.
void PaintDisplay(const DisplayData *d, PaintContext *pc);
