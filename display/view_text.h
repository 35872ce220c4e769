// New and erased text as the display's view meets it: the ring stores the text, and the view
// follows the newest line unless review mode holds it.
#pragma once

#include "display/display_data.h"

// Stores `text` (malloc'd; the ring takes it) in the ring; outside review mode the view then
// shows the newest line.
AppendResult ViewAppend(DisplayData *d, char *text);
// Empties the ring to one empty line, the view onto it and the mark. Review mode stays.
void ViewErase(DisplayData *d);
// Age of a slot in the ring: 0 for the newest line.
inline uint32_t SlotAge(const DisplayData *d, uint32_t s) {
    return d->ring.age(s);
}
