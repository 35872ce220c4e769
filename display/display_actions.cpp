// The display's actions across its parts.
#include "display/display_actions.h"

#include "display/display_data.h"
#include "display/view_moves.h"
#include "display/view_update.h"
#include "platform/ui/input_watch.h"

#include <utility>

// Carries a change in the ring, fonts or found line through to the parts that depend on it. Both
// append entry points share this template, which changes the ring first, then the marks and the
// view. The Follow functions run after a change, dropping a stale highlight before they bring the
// scroll bar up to date.
template <typename Text> static AppendResult append(DisplayData *d, Text text, ViewMove *moved) {
    // Read before the append, which can itself fill the last free slot; the view needs to know
    // whether the ring was full beforehand.
    const bool full = d->ring.lineCount == kRingSlots;
    const AppendResult r = d->ring.append(std::move(text));
    if (r == AppendResult::NewLine)
        ForgetMarkedLine(&d->marks, d->ring.newest);
    const ViewMove m = ViewFollowAppend(&d->view, d->ring, r, full);
    if (moved)
        *moved = m;
    return r;
}

AppendResult AppendText(DisplayData *d, OwnedText text, ViewMove *moved) {
    return append(d, std::move(text), moved);
}

AppendResult AppendPiece(DisplayData *d, std::string_view text, ViewMove *moved) {
    return append(d, text, moved);
}

void EraseDisplay(DisplayData *d) {
    d->ring.erase();
    ViewOntoNewest(&d->view, d->ring);
    EraseMarks(&d->marks);
}

bool SetDisplayFont(DisplayData *d, int32_t points) {
    if (!ChooseDisplayFont(&d->fonts, points))
        return false;
    // The rectangle is unchanged, but the new font's row height alters how many rows fit.
    SetViewArea(&d->view, d->view.clientRect, RowHeight(d->fonts));
    RepaintAll(&d->view);
    return true;
}

void ResizeDisplay(DisplayData *d, const Rect &clientRect) {
    SetViewArea(&d->view, clientRect, RowHeight(d->fonts));
    RepaintAll(&d->view);
}

void ShowFoundLine(DisplayData *d, uint32_t s) {
    // Must precede ShowFound, since EndFoundLine repaints the row of the slot still recorded in
    // `found`.
    if (d->found.shown && d->found.slot != s)
        EndFoundLine(d);
    const uintptr_t token = ShowFound(&d->found, d->ring, s);
    if (d->self)
        PostOnNextInput(d->self, token);
}

void EndFoundLine(DisplayData *d) {
    if (EndFound(&d->found))
        RepaintSlot(&d->view, d->found.slot);
}

void FoundInputSeen(DisplayData *d, MsgParam token) {
    // Input watched for an earlier find carries an older token and must not end the current
    // highlight.
    if (token == d->found.token)
        EndFoundLine(d);
}

void CheckFoundLine(DisplayData *d) {
    if (!FoundLineHeld(&d->found, d->ring))
        EndFoundLine(d);
}

void FollowView(DisplayData *d) {
    CheckFoundLine(d);
    SyncScrollBar(&d->bar, d->view, d->ring);
}

void FollowAppends(DisplayData *d) {
    CheckFoundLine(d);
    SyncScrollBarSoon(&d->bar, d->view, d->ring);
}
