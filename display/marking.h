// Marking whole lines with button 1, with auto-scroll while held past the window's edge.
#pragma once

#include "display/display_data.h"

#include <cstdint>

// True while a mark exists and slot s lies within it (markFirst forward to markLast).
bool SlotMarked(const DisplayData *d, uint32_t s);
// Number of slots from markFirst forward to markLast, both included.
uint32_t MarkedSlots(const DisplayData *d);
// Calls visit(line) for each stored line of the mark, oldest first, while it returns true;
// empty slots in the mark (rows above the oldest line) are skipped. Nothing without a mark.
template <typename Visit> void ForEachMarkedLine(const DisplayData *d, Visit visit) {
    if (!d->markShown)
        return;
    const uint32_t count = MarkedSlots(d);
    for (uint32_t i = 0; i < count; ++i)
        if (const char *line = d->ring.lines[(d->markFirst + i) % kRingSlots]; line && !visit(line))
            return;
}
// The mark from markAnchor to s, oldest first.
void ExtendMark(DisplayData *d, uint32_t s);
// The slot shown on the row at window y.
uint32_t SlotAtY(const DisplayData *d, int32_t y);

// Button-1 press: capture the pointer and start a one-line mark. False if capture failed.
bool MarkPress(DisplayData *d, int32_t y);
// Pointer move while dragging; past an edge the view scrolls one line.
void MarkMove(DisplayData *d, int32_t y);
// Button-1 release while dragging: the mark's final extent; capture and timer end.
void MarkRelease(DisplayData *d, int32_t y);
// Auto-scroll tick: posts a pointer move at the last y seen.
void MarkTick(DisplayData *d);
