// Review mode and its keys.
#include "display/review.h"

#include "core/display_messages.h"
#include "display/display_data.h"
#include "display/notify.h"
#include "display/view_moves.h"
#include "platform/ui/keys.h"

// Turns review keys into moves of the view through the ring. Changes of mode go through SetReview,
// which notifies the owner only when the view reports a real change, so repeating a request stays
// silent.
bool SetReview(DisplayData *d, bool on) {
    const bool changed = on ? ViewEnterReview(&d->view) : ViewLeaveReview(&d->view, d->ring);
    if (changed)
        NotifyOwner(d->owner, DN_REVIEWCHANGED, on ? 1 : 0);
    return changed;
}

void ReviewPageUp(DisplayData *d) {
    if (!d->view.reviewMode)
        SetReview(d, true);
    ViewPageBack(&d->view, d->ring);
}

void ReviewPageDown(DisplayData *d) {
    ViewPageForward(&d->view);
    // Tested after the move: an offset of 0 means the view has come back to the newest line, so
    // paging down ends review mode without needing Esc.
    if (d->view.reviewOffset == 0)
        SetReview(d, false);
}

void ReviewLineUp(DisplayData *d) {
    ViewLineBack(&d->view, d->ring);
}

void ReviewLineDown(DisplayData *d) {
    if (!d->view.reviewMode)
        return;
    ViewLineForward(&d->view);
    if (d->view.reviewOffset == 0)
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
