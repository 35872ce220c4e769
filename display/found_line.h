// The line a search found, highlighted until the user's next key or click, or until the ring
// no longer holds it.
#pragma once

#include "display/scrollback.h"
#include "platform/ui/paint.h"

#include <cstdint>

// Background of the found line.
constexpr Color COLOR_FOUND = 0xFFE880;

struct FoundLine {
    uint32_t shown = 0;
    uint32_t slot = 0;
    const char *line = nullptr; // the ring's string in slot when it was found
    uint32_t lineCount = 0;     // the ring's count and newest slot since then
    uint32_t newest = 0;
    uintptr_t token = 0; // names the input watch of this find
};

// Highlights the line in slot s; returns the token the watch for the next input is to carry.
uintptr_t ShowFound(FoundLine *f, const Scrollback &ring, uint32_t s);
// Ends the highlight; true if there was one (its row is then to be repainted).
bool EndFound(FoundLine *f);
// Whether slot s is drawn highlighted.
bool SlotFound(const FoundLine &f, uint32_t s);
// Follows the ring's changes; false when the ring no longer holds the found line
// (overwritten, erased), whose highlight is then to end.
bool FoundLineHeld(FoundLine *f, const Scrollback &ring);
