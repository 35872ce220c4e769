// The search: the kept, upper-cased search text and the case-insensitive scan backwards
// through the ring for it.
#pragma once

#include "core/owned_text.h"
#include "display/scrollback.h"

#include <cstdint>

struct DisplaySearch {
    OwnedText text; // upper-cased, or none before the first search
};

// Upper-cases `text` in place and keeps a copy as the search text; false (and no search text)
// when memory ran out.
bool SetSearchText(DisplaySearch *search, char *text);

struct SearchHit {
    uint32_t slot = 0;  // the line found
    uint32_t lines = 0; // how many lines older than the start it is
};
// The nearest line older than slot `from` that holds the search text, as far back as the ring
// holds lines; false without a search text or a match. Upper-casing uses the C library's case
// table on each byte.
bool SearchBack(const DisplaySearch &search, const Scrollback &ring, uint32_t from, SearchHit *hit);
