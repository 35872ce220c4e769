// Review mode and its keys.
#include "display/review.h"

#include "core/display_messages.h"
#include "display/notify.h"
#include "display/view_text.h"
#include "display/view_update.h"
#include "platform/ui/keys.h"

bool SetReview(DisplayData *d, bool on) {
    if (!d->reviewMode && on) {
        d->reviewMode = 1;
        NotifyOwner(d, DN_REVIEWCHANGED, 1);
        return true;
    }
    if (d->reviewMode && !on) {
        d->reviewMode = 0;
        d->bottom = d->ring.newest;
        d->reviewOffset = 0;
        RepaintAll(d);
        NotifyOwner(d, DN_REVIEWCHANGED, 0);
        return true;
    }
    return false;
}

// True while lines older than the top row exist to move back to. Lines that arrived in review
// mode are not in reviewOffset, so the view's true distance from the newest line decides:
// the view never moves past the oldest line, where a full ring holds the newest ones.
static bool more_above(const DisplayData *d) {
    return uint64_t(d->ring.lineCount) > uint64_t(d->visibleRows) + SlotAge(d, d->bottom);
}

void ReviewPageUp(DisplayData *d) {
    if (!d->reviewMode)
        SetReview(d, true);
    if (!more_above(d))
        return;
    uint32_t k = d->ring.lineCount - SlotAge(d, d->bottom) - d->visibleRows;
    if (k > d->visibleRows)
        k = d->visibleRows;
    d->bottom = SlotMinus(d->bottom, k);
    d->reviewOffset += k;
    RepaintAll(d);
}

void ReviewPageDown(DisplayData *d) {
    if (d->reviewMode && d->reviewOffset > 0) {
        uint32_t k = d->reviewOffset < d->visibleRows ? d->reviewOffset : d->visibleRows;
        d->bottom = SlotPlus(d->bottom, k);
        d->reviewOffset -= k;
        RepaintAll(d);
    }
    if (d->reviewOffset == 0)
        SetReview(d, false);
}

// A one-line move scrolls the screen, so what is due there is painted first, on the view it
// was due for.
void ReviewLineUp(DisplayData *d) {
    if (!d->reviewMode || !more_above(d))
        return;
    ShowViewNow(d);
    d->bottom = SlotBefore(d->bottom);
    d->reviewOffset += 1;
    ScrollRows(d, -1);
}

void ReviewLineDown(DisplayData *d) {
    if (!d->reviewMode)
        return;
    if (d->reviewOffset > 0) {
        ShowViewNow(d);
        d->bottom = SlotAfter(d->bottom);
        d->reviewOffset -= 1;
        ScrollRows(d, 1);
    }
    if (d->reviewOffset == 0)
        SetReview(d, false);
}

void ReviewKey(DisplayData *d, uint32_t virtualKey) {
    switch (virtualKey) {
    case VK_ESC: SetReview(d, false); break;
    case VK_PAGEUP: ReviewPageUp(d); break;
    case VK_PAGEDOWN: ReviewPageDown(d); break;
    case VK_UP: ReviewLineUp(d); break;
    case VK_DOWN: ReviewLineDown(d); break;
    default: break;
    }
}
