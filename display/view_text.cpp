// The view's side of appending and erasing text.
#include "display/view_text.h"

AppendResult ViewAppend(DisplayData *d, char *text) {
    AppendResult r = d->ring.append(text);
    if (!d->reviewMode) {
        d->bottom = d->ring.newest;
        d->reviewOffset = 0;
    }
    return r;
}

void ViewErase(DisplayData *d) {
    d->ring.erase();
    d->bottom = d->ring.newest;
    d->reviewOffset = 0;
    d->markFirst = d->markLast = d->markAnchor = 0;
    d->markShown = 0;
}
