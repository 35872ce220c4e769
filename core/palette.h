// The colours of received text on the screen: the 16 base colours, legible on the light and on
// the dark background, the 256-colour cube and grey ramp, and 24-bit colours as they come.
#pragma once

#include "core/text_attrs.h"
#include "platform/ui/paint.h"

#include <cstdint>

enum class Theme : uint8_t { Light, Dark };

// The theme's text and background where no escape sequence says otherwise.
Color DefaultForeground(Theme theme);
Color DefaultBackground(Theme theme);
// Palette colour `index`: 0 to 15 the theme's base colours (each at least 3:1 against its
// background, so yellow and white are darker on the light theme and black lighter on the dark
// one), 16 to 231 the 6x6x6 cube, 232 to 255 the grey ramp.
Color PaletteColor(Theme theme, uint8_t index);

// What a cell of an attribute is painted with: reverse swaps the two colours, dim then blends
// the text colour towards the background.
struct CellColors {
    Color fg = COLOR_BLACK, bg = COLOR_WHITE;
    bool operator==(const CellColors &) const = default;
};
CellColors ResolveColors(TextAttr attr, Theme theme);

// The WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(Color a, Color b);
