// The display's theme: its text and background where the text says nothing else, the colours
// of escape sequences, the mark's and the found line's colours legible on that background
// (painting takes them from the theme), and its scroll bars' look.
#pragma once

#include "core/palette.h"

struct DisplayData;

// Takes the theme's colours and repaints the whole window.
void SetDisplayTheme(DisplayData *d, Theme theme);
