// How many cells a character takes on the display: East Asian wide characters two, marks that
// sit on the character before them none, everything else one.
#pragma once

#include <cstdint>
#include <span>

// A run of code points of one width other than 1 (generated into core/char_width_table.inc).
struct CharWidthRange {
    uint32_t first;
    uint32_t last : 24;
    uint32_t width : 8;
};

// 0 for nonspacing and enclosing marks and the zero-width characters (joiners, direction
// marks, the byte order mark, variation selectors), 2 for East Asian Wide and Fullwidth, 1 for
// everything else, control characters and unassigned code points included (the cells decide
// how a control shows).
int CharWidth(char32_t cp);
// The table behind CharWidth, sorted, and the Unicode version it was made from.
std::span<const CharWidthRange> CharWidthRanges();
const char *CharWidthUnicodeVersion();
