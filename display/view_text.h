// New and erased text as the display's view meets it: the ring stores the text, and the view
// follows the newest line unless review mode holds it.
#pragma once

#include "display/display_data.h"

#include <cstdint>
#include <string_view>

// How an append moved the view: rows it went up by (a new line outside review mode, or a
// reviewed view pushed on because its oldest line was overwritten), and whether the line
// drawn on the lowest row of the screen changed in place.
struct ViewMove {
    uint32_t rowsUp = 0;
    bool lowestChanged = false;
};

// Stores `text` (malloc'd; the ring takes it) in the ring; outside review mode the view then
// shows the newest line. In review mode the view stays while its lines exist; once the ring
// overwrites the oldest line it shows, the view moves on so that its top row holds the
// oldest line. A mark loses each line the ring overwrites.
AppendResult ViewAppend(DisplayData *d, char *text, ViewMove *moved = nullptr);
// The same for a piece the caller keeps (the ring copies it).
AppendResult ViewAppendPiece(DisplayData *d, std::string_view text, ViewMove *moved = nullptr);
// Empties the ring to one empty line, the view onto it and the mark. Review mode stays.
void ViewErase(DisplayData *d);
// Age of a slot in the ring: 0 for the newest line.
inline uint32_t SlotAge(const DisplayData *d, uint32_t s) {
    return d->ring.age(s);
}
// Lines the ring holds from slot s back to its oldest line: the rows a view whose lowest row
// shows s can fill.
inline uint32_t LinesFrom(const DisplayData *d, uint32_t s) {
    uint32_t age = SlotAge(d, s);
    return age < d->ring.lineCount ? d->ring.lineCount - age : 0;
}
// The slot drawn on the lowest row of the screen: the view as of the last flush, which
// paints, clicks and presses work on until the next one.
inline uint32_t ShownBottom(const DisplayData *d) {
    return d->pendingRows <= d->visibleRows ? SlotMinus(d->bottom, d->pendingRows) : d->shownBottom;
}
