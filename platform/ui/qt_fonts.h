// Private to the window layer: the fonts behind the match numbers of the public font list.
#pragma once

#include <cstdint>

class QFont;

// The font behind a match number of the public font list; null for a number it does not have.
const QFont *FontForMatch(uint32_t match);
