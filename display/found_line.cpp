// The found line's highlight and its line in the ring.
#include "display/found_line.h"

// A new token each time, so that a watch that fired for an earlier find cannot end this one.
uintptr_t ShowFound(FoundLine *f, const Scrollback &ring, uint32_t s) {
    f->shown = 1;
    f->slot = s;
    f->line = ring.line(s);
    f->lineCount = ring.lineCount;
    f->newest = ring.newest;
    return ++f->token;
}

bool EndFound(FoundLine *f) {
    if (!f->shown)
        return false;
    f->shown = 0;
    return true;
}

bool SlotFound(const FoundLine &f, uint32_t s) {
    return f.shown && s == f.slot;
}

// The ring frees a string only when its slot is reused, its newest line is continued or
// everything is erased; a continued line is still the line that was found.
bool FoundLineHeld(FoundLine *f, const Scrollback &ring) {
    if (!f->shown)
        return true;
    const bool continued = f->slot == ring.newest && f->newest == f->slot && ring.line(f->slot);
    if (ring.lineCount < f->lineCount || (ring.line(f->slot) != f->line && !continued))
        return false;
    f->line = ring.line(f->slot);
    f->lineCount = ring.lineCount;
    f->newest = ring.newest;
    return true;
}
