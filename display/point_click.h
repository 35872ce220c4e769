// Point-and-click typing: the word under a button-2 click, typed through notifications.
#pragma once

#include "core/text_cells.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct DisplayData;

// Work text of one line lives in a buffer of this size.
constexpr size_t kWorkBufferSize = 400;

// The word of `text` around `column`, cut at the delimiter characters and trimmed, copied
// into word (size bytes). False if column lies outside the text. Each byte is a character
// (Latin-1).
bool WordAt(const char *text, size_t column, const char *delimiters, size_t delimitersSize,
            char *word, size_t size);

// The same for a line read as characters: the word around the character at byte `at` of
// `line`, as code points (the marks on a character after it), cut at the characters of
// `delimiters` (read in the same encoding) and trimmed of the same blanks. Any other
// character, a letter beyond ASCII too, belongs to the word; a byte that is no part of a
// character is its Latin-1 one, as the display shows it. The whole line is looked at, and
// the word keeps its first kWorkBufferSize - 1 characters. False if `at` lies outside the line.
bool WordCharsAt(std::string_view line, size_t at, CellOptions options, std::string_view delimiters,
                 std::u32string *word);

// Button-2 press at (x, y): notifies the owner DN_WORDSTART, one DN_WORDCHAR per character
// of the word (its code point; in Latin-1 its byte), DN_WORDEND. Nothing happens on a row
// without a line or right of its text.
void PointClick(DisplayData *d, int32_t x, int32_t y);
