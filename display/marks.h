// The mark: a run of whole lines of the ring, made with button 1, which stays on its lines
// while new output scrolls the view; and the drag that is making it.
#pragma once

#include "display/scrollback.h"

#include <cstdint>

struct DisplayMarks {
    uint32_t shown = 0;       // a mark exists
    uint32_t first = 0;       // slot of the oldest marked line
    uint32_t last = 0;        // slot of the newest marked line
    uint32_t anchor = 0;      // slot where the marking press started
    uint32_t dragging = 0;    // button 1 held with the pointer captured
    int32_t lastPointerY = 0; // pointer y last seen while dragging
};

// True while a mark exists and slot s lies within it (first forward to last).
bool SlotMarked(const DisplayMarks &m, uint32_t s);
// Number of slots from first forward to last, both included.
uint32_t MarkedSlots(const DisplayMarks &m);
// Calls visit(line) for each stored line of the mark, oldest first, while it returns true;
// empty slots in the mark (rows above the oldest line) are skipped. Nothing without a mark.
template <typename Visit>
void ForEachMarkedLine(const DisplayMarks &m, const Scrollback &ring, Visit visit) {
    if (!m.shown)
        return;
    const uint32_t count = MarkedSlots(m);
    for (uint32_t i = 0; i < count; ++i)
        if (const char *line = ring.line((m.first + i) % kRingSlots); line && !visit(line))
            return;
}

// A press: a one-line mark at slot s, replacing any mark, and the drag begins.
void BeginDrag(DisplayMarks *m, uint32_t s);
// The pointer's y while dragging, which the auto-scroll tick repeats.
void NoteDragY(DisplayMarks *m, int32_t y);
void EndDrag(DisplayMarks *m);
// The mark from anchor to s, oldest first (the ring tells the ages).
void ExtendMark(DisplayMarks *m, const Scrollback &ring, uint32_t s);
// The ring overwrote the line in slot s: the mark keeps only lines that still exist.
void ForgetMarkedLine(DisplayMarks *m, uint32_t s);
// No mark (the anchor stays, as a drag may still end on it).
void Unmark(DisplayMarks *m);
// No mark and no anchor: the ring was erased.
void EraseMarks(DisplayMarks *m);
