// The view's side of appending and erasing text.
#include "display/view_text.h"

#include "display/marking.h"

// Whether a view whose lowest row shows `bottom` has slot s on one of its rows.
static bool on_a_row(const DisplayData *d, uint32_t bottom, uint32_t s) {
    return (bottom + kRingSlots - s) % kRingSlots < d->visibleRows;
}

// The line that was in slot s is gone; the mark keeps only lines that still exist. A mark
// runs from its oldest line, and the ring overwrites its oldest line first.
static void forget_marked(DisplayData *d, uint32_t s) {
    if (!SlotMarked(d, s))
        return;
    if (s == d->markFirst && s != d->markLast) {
        d->markFirst = SlotAfter(s);
        if (d->markAnchor == s)
            d->markAnchor = d->markFirst;
        return;
    }
    d->markFirst = d->markLast = 0;
    d->markShown = 0;
}

// A reviewed view that showed the line just overwritten moves to the oldest line: its top
// row shows that line, and the offset says how far back the view now is.
static uint32_t follow_oldest(DisplayData *d) {
    const uint32_t oldest = SlotAfter(d->ring.newest);
    const uint32_t rows = d->visibleRows < d->ring.lineCount ? d->visibleRows : d->ring.lineCount;
    const uint32_t bottom = SlotPlus(oldest, rows - 1);
    const uint32_t up = (bottom + kRingSlots - d->bottom) % kRingSlots;
    d->bottom = bottom;
    d->reviewOffset = SlotAge(d, bottom);
    return up;
}

template <typename Text>
static AppendResult append_text(DisplayData *d, Text text, ViewMove *moved) {
    ViewMove m;
    const uint32_t shown = ShownBottom(d);
    const bool full = d->ring.lineCount == kRingSlots;
    const AppendResult r = d->ring.append(text);
    const uint32_t s = d->ring.newest;
    if (r == AppendResult::NewLine) {
        forget_marked(d, s);
        if (!d->reviewMode)
            m.rowsUp = 1;
        else if (full && d->visibleRows > 0 && on_a_row(d, d->bottom, s))
            m.rowsUp = follow_oldest(d);
    } else {
        m.lowestChanged = s == shown;
    }
    if (!d->reviewMode) {
        d->bottom = s;
        d->reviewOffset = 0;
    }
    if (moved)
        *moved = m;
    return r;
}

AppendResult ViewAppend(DisplayData *d, char *text, ViewMove *moved) {
    return append_text(d, text, moved);
}

AppendResult ViewAppendPiece(DisplayData *d, std::string_view text, ViewMove *moved) {
    return append_text(d, text, moved);
}

void ViewErase(DisplayData *d) {
    d->ring.erase();
    d->bottom = d->ring.newest;
    d->reviewOffset = 0;
    d->markFirst = d->markLast = d->markAnchor = 0;
    d->markShown = 0;
}
