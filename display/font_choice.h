// Choosing the display font from the screen's public font list.
#pragma once

#include "display/display_data.h"

#include <cstdint>

// The entry the three passes pick for `points` (console face at that size, any fixed bitmap
// face at that size, any fixed bitmap font), or null. *fellBack is set when the third pass
// served the request.
const FontInfo *FindDisplayFont(const FontInfo *list, uint32_t count, const char *consoleFace,
                                int32_t points, bool *fellBack);

// Reads the public font list into d->fontList (once, at creation).
void LoadFontList(DisplayData *d);

// Picks the font for `points` and repaints. The error alarm sounds when the third pass
// served the request, or when nothing qualifies (then nothing changes). True if chosen.
bool SetDisplayFont(DisplayData *d, int32_t points);
