// Drawing the visible rows of the display window.
#pragma once

#include "core/palette.h"
#include "platform/ui/paint.h"

struct DisplayData;
class PaintContext;

// The colours of the display besides those of its text, for a theme: the text and the
// background where no escape sequence says otherwise, a marked line's text, the found line's
// strip.
struct DisplayLook {
    Color text, background, mark, found;
};
DisplayLook LookOf(Theme theme);

// Clears the update rectangle to the background and draws every visible row bottom-up, as of
// the last flush of the appends' scrolling: each row by itself, a plain one as text, any
// other cell by cell in its colours; a marked line in the mark's colour on the background,
// the found line on its strip.
void PaintDisplay(const DisplayData *d, PaintContext *pc);
