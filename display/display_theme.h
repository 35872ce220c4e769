// The display's theme: its text and background where the text says nothing else, the mark's
// and the found line's colours legible on that background, and its scroll bar's look.
#pragma once

#include "core/palette.h"
#include "platform/ui/paint.h"

struct DisplayData;
struct TextBundle;

// Takes the theme's colours and repaints the whole window.
void SetDisplayTheme(DisplayData *d, Theme theme);
// Whether the bundle's background is the dark theme's.
bool DarkBackground(const TextBundle &bundle);
// The colour of marked text and the found line's background on the bundle's background.
Color MarkColor(const TextBundle &bundle);
Color FoundColor(const TextBundle &bundle);
