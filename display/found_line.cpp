// The found line's highlight: shown by a search match, ended by the next key or click.
#include "display/found_line.h"

#include "display/view_update.h"
#include "platform/ui/input_watch.h"

void ShowFound(DisplayData *d, uint32_t s) {
    if (d->foundShown && d->foundSlot != s)
        EndFound(d);
    d->foundShown = 1;
    d->foundSlot = s;
    d->foundLine = d->ring.lines[s];
    d->foundLineCount = d->ring.lineCount;
    d->foundNewest = d->ring.newest;
    // A new token each time, so that a watch that fired for an earlier find cannot end this one.
    ++d->foundToken;
    if (d->uiContext)
        PostOnNextInput(d->uiContext, d->foundToken);
}

void EndFound(DisplayData *d) {
    if (!d->foundShown)
        return;
    d->foundShown = 0;
    FlushView(d);
    const uint32_t row = (d->bottom + kRingSlots - d->foundSlot) % kRingSlots;
    if (row < d->visibleRows)
        RepaintRow(d, int32_t(row));
}

void FoundInputSeen(DisplayData *d, MsgParam token) {
    if (token == d->foundToken)
        EndFound(d);
}

bool SlotFound(const DisplayData *d, uint32_t s) {
    return d->foundShown && s == d->foundSlot;
}

void CheckFoundLine(DisplayData *d) {
    if (!d->foundShown)
        return;
    // The ring frees a string only when its slot is reused, its newest line is continued
    // or everything is erased; a continued line is still the line that was found.
    const bool continued = d->foundSlot == d->ring.newest && d->foundNewest == d->foundSlot &&
                           d->ring.lines[d->foundSlot];
    if (d->ring.lineCount < d->foundLineCount ||
        (d->ring.lines[d->foundSlot] != d->foundLine && !continued)) {
        EndFound(d);
        return;
    }
    d->foundLine = d->ring.lines[d->foundSlot];
    d->foundLineCount = d->ring.lineCount;
    d->foundNewest = d->ring.newest;
}
