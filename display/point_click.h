// Point-and-click typing: the word under a button-2 click, typed through notifications.
#pragma once

#include <cstddef>
#include <cstdint>

struct DisplayData;

// Work text of one line lives in a buffer of this size.
constexpr size_t kWorkBufferSize = 400;

// The word of `text` around `column`, cut at the delimiter characters and trimmed, copied
// into word (size bytes). False if column lies outside the text.
bool WordAt(const char *text, size_t column, const char *delimiters, size_t delimitersSize,
            char *word, size_t size);

// Button-2 press at (x, y): notifies the owner DN_WORDSTART, one DN_WORDCHAR per character
// of the word, DN_WORDEND. Nothing happens on a row without a line or right of its text.
void PointClick(DisplayData *d, int32_t x, int32_t y);
