// The search: the kept, upper-cased search text and the case-insensitive scan backwards
// through the ring for it.
#pragma once

#include "core/owned_text.h"
#include "core/utf8.h"
#include "display/scrollback.h"

#include <cstdint>

struct DisplaySearch {
    OwnedText text; // upper-cased, or none before the first search
    // How the text and the lines are read as characters, as they were when it was set.
    TextEncoding encoding = TextEncoding::Latin1;
};

// Upper-cases `text` in place and keeps a copy as the search text; false (and no search text)
// when memory ran out. In Latin-1 every byte goes through the C library's case table; in
// UTF-8 only the ASCII letters change case, and the text is kept as the display shows it (a
// byte that is no part of a character as its Latin-1 one).
bool SetSearchText(DisplaySearch *search, char *text, TextEncoding encoding);

struct SearchHit {
    uint32_t slot = 0;  // the line found
    uint32_t lines = 0; // how many lines older than the start it is
};
// The nearest line older than slot `from` that holds the search text, as far back as the ring
// holds lines; false without a search text or a match. In Latin-1 a line is compared byte by
// byte, upper-cased with the C library's case table; in UTF-8 character by character as it is
// shown, the ASCII letters in either case and every other character as it is.
bool SearchBack(const DisplaySearch &search, const Scrollback &ring, uint32_t from, SearchHit *hit);
