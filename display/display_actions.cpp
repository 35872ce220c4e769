// The display's actions across its parts.
#include "display/display_actions.h"

#include "core/display_messages.h"
#include "display/display_data.h"
#include "display/view_moves.h"
#include "display/view_rows.h"
#include "display/view_update.h"
#include "platform/ui/input_watch.h"
#include "settings/preferences.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

// The preferences are read at their use: how the ring takes text, and how the view lays it
// out, as they stand now.
static RingRules rules_now() {
    RingRules r;
    r.encoding = g_preferences.encoding.load() == ENCODING_LATIN1 ? TextEncoding::Latin1
                                                                  : TextEncoding::Utf8;
    r.overwrite = g_preferences.carriageReturn.load() == CR_OVERWRITE;
    r.raw = g_preferences.escapeSequences.load() == ESCAPES_RAW;
    return r;
}

static RowLayout layout_now(const DisplayView &v) {
    const RingRules r = rules_now();
    RowLayout l;
    l.wrap = g_preferences.longLines.load() == LONG_LINES_WRAP;
    l.cells = CellOptions{r.encoding, r.raw, true};
    l.columns = v.columns;
    return l;
}

bool RefreshTextLayout(DisplayData *d) {
    d->ring.rules = rules_now();
    DisplayView &v = d->view;
    const RowLayout layout = layout_now(v);
    if (layout == v.counts.layout)
        return false;
    // A reviewed view keeps the text of its lowest row there: the row that holds its first
    // byte in the new layout.
    const LineRow was = BottomOf(v);
    const std::vector<WrapRow> before = RowStarts(v, was.slot);
    const uint32_t byte = before[std::min<size_t>(was.row, before.size() - 1)].begin;
    SetRowLayout(&v, layout);
    if (v.reviewMode && d->ring.line(was.slot)) {
        v.bottomRow = layout.wrap
                          ? WrapByteToPoint(d->ring.shown(was.slot), CellsOfSlot(v, was.slot),
                                            std::max(layout.columns, 1u), byte)
                                .row
                          : 0;
        v.reviewOffset = ViewAge(v, d->ring);
    } else if (!v.reviewMode) {
        ViewOntoNewest(&v, d->ring);
    }
    if (!layout.wrap)
        v.sideways = 0;
    RepaintAll(&v);
    return true;
}

template <typename Text>
static AppendResult append(DisplayData *d, Text text, const PieceLook &look, ViewMove *moved) {
    RefreshTextLayout(d);
    RingChange c;
    c.wasFull = d->ring.lineCount == kRingSlots;
    c.rowsBefore = RowsOfSlot(d->view, d->ring.newest);
    if constexpr (std::is_same_v<Text, OwnedText>)
        c.result = d->ring.append(std::move(text));
    else
        c.result = d->ring.append(text, look);
    c.changedFrom = c.result == AppendResult::NewLine ? 0 : d->ring.newestChangedFrom;
    if (c.result == AppendResult::NewLine)
        ForgetMarkedLine(&d->marks, d->ring.newest);
    const ViewMove m = ViewFollowAppend(&d->view, d->ring, c);
    if (moved)
        *moved = m;
    return c.result;
}

AppendResult AppendText(DisplayData *d, OwnedText text, ViewMove *moved) {
    return append(d, std::move(text), PieceLook{}, moved);
}

AppendResult AppendPiece(DisplayData *d, std::string_view text, ViewMove *moved) {
    return append(d, text, PieceLook{}, moved);
}

AppendResult AppendLookedPiece(DisplayData *d, std::string_view text, const PieceLook &look,
                               ViewMove *moved) {
    return append(d, text, look, moved);
}

// Each piece gets the attribute in force at its first byte and the changes inside it, as
// offsets into it; a piece the batch names as stamped begins with a line's time stamp.
void AppendBatchPieces(DisplayData *d, const AppendBatch &batch) {
    TextAttr attr = batch.startAttr;
    size_t change = 0, stamped = 0;
    std::vector<AttrChange> inside;
    for (size_t i = 0; i < batch.pieceCount(); ++i) {
        const size_t from = i ? batch.ends[i - 1] : 0, to = batch.ends[i];
        while (change < batch.changes.size() && batch.changes[change].offset <= from)
            attr = batch.changes[change++].attr;
        inside.clear();
        for (size_t k = change; k < batch.changes.size() && batch.changes[k].offset < to; ++k)
            inside.push_back({uint32_t(batch.changes[k].offset - from), batch.changes[k].attr});
        while (stamped < batch.stamped.size() && batch.stamped[stamped] < i)
            ++stamped;
        PieceLook look{attr, inside, 0};
        if (stamped < batch.stamped.size() && batch.stamped[stamped] == i)
            look.stamp = LINE_STAMP_BYTES;
        ViewMove moved;
        append(d, batch.piece(i), look, &moved);
        NoteViewMove(&d->view, moved);
    }
}

void EraseDisplay(DisplayData *d) {
    d->ring.erase();
    d->view.sideways = 0;
    ViewOntoNewest(&d->view, d->ring);
    EraseMarks(&d->marks);
}

bool SetDisplayFont(DisplayData *d, int32_t points) {
    if (!ChooseDisplayFont(&d->fonts, points))
        return false;
    SetViewArea(&d->view, d->view.clientRect, RowHeight(d->fonts));
    SetViewCells(&d->view, TextInset(d->fonts), CellWidth64(d->fonts));
    RefreshTextLayout(d);
    RepaintAll(&d->view);
    return true;
}

// A window without a whole row lets review move the view past the oldest line; with rows
// again the view comes back onto the ring's lines.
void ResizeDisplay(DisplayData *d, const Rect &clientRect) {
    SetViewArea(&d->view, clientRect, RowHeight(d->fonts));
    RefreshTextLayout(d);
    if (d->view.visibleRows > 0 && !d->ring.line(d->view.bottom)) {
        const LineRow to = BottomUnderOldest(d->view, d->ring);
        d->view.bottom = to.slot;
        d->view.bottomRow = to.row;
        d->view.reviewOffset = ViewAge(d->view, d->ring);
    }
    RepaintAll(&d->view);
}

void ShowFoundLine(DisplayData *d, uint32_t s) {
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
    SyncAcrossBar(&d->bar, &d->view, d->ring);
}

void FollowAppends(DisplayData *d) {
    CheckFoundLine(d);
    SyncScrollBarSoon(&d->bar, d->view, d->ring);
}
