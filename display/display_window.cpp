// DISPLAYWINPROC and its handlers: each message is routed to the unit that owns its logic.
#include "display/display_window.h"

#include "core/display_messages.h"
#include "display/clip_copy.h"
#include "display/font_choice.h"
#include "display/found_line.h"
#include "display/marked_text.h"
#include "display/marking.h"
#include "display/painting.h"
#include "display/point_click.h"
#include "display/review.h"
#include "display/scroll_view.h"
#include "display/search.h"
#include "display/view_text.h"
#include "display/view_update.h"
#include "platform/ui/keys.h"
#include "platform/ui/paint.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"

#include <cstdlib>
#include <memory>

DisplayData *DisplayDataOf(Window w) {
    return reinterpret_cast<DisplayData *>(GetWindowWord(w));
}

static MsgResult on_create(Window w) {
    DisplayData *d = std::make_unique<DisplayData>().release(); // owned by the window word
    SetWindowWord(w, reinterpret_cast<uintptr_t>(d));
    d->owner = WindowOwner(w);
    d->parent = WindowParent(w);
    d->windowId = WindowId(w);
    d->uiContext = w;
    d->clientRect = WindowRect(w);
    // Every paint fills its update rectangle, so the window can be scrolled by a blit.
    SetOpaquePaint(w, true);
    // A new line scrolls the whole display: kept pixels make that a move of where its top
    // row is kept.
    KeepWindowPixels(w);
    RepaintAll(d);
    LoadFontList(d);
    d->textBundle = TextBundle{COLOR_BLACK, COLOR_WHITE, 1, 1};
    SetDisplayFont(d, 8);
    CreateDisplayScrollBar(d);
    return 0;
}

// The record, and with it the ring, goes with the window.
static MsgResult on_destroy(Window w, DisplayData *d) {
    if (d->repaintTimerOn)
        StopTimer(w, TID_REPAINT);
    if (d->dragging)
        StopTimer(w, TID_AUTOSCROLL);
    if (d->scrollBar)
        DestroyWindow(d->scrollBar);
    SetWindowWord(w, 0);
    std::unique_ptr<DisplayData> gone(d);
    return 0;
}

static MsgResult on_size(Window w, DisplayData *d) {
    d->clientRect = WindowRect(w);
    d->visibleRows = FittingRows(d);
    RepaintAll(d); // the class redraws the whole window on every resize
    return 0;
}

static MsgResult on_paint(DisplayData *d, PaintContext *pc) {
    if (pc)
        PaintDisplay(d, pc);
    return 1;
}

static MsgResult on_key(DisplayData *d, MsgParam flags, MsgParam code) {
    if ((flags & KF_VIRTUALKEY) && !(flags & KF_KEYUP))
        ReviewKey(d, KeyVk(code));
    return 0;
}

static MsgResult on_button1_down(Window w, DisplayData *d, MsgParam mp1, MsgParam mp2) {
    MarkPress(d, int32_t(ToInt(mp2)));
    return DefaultProc(w, MSG_BUTTON1DOWN, mp1, mp2);
}

static MsgResult on_pointer_move(Window w, DisplayData *d, MsgParam mp1, MsgParam mp2) {
    MarkMove(d, int32_t(ToInt(mp2)));
    return DefaultProc(w, MSG_MOUSEMOVE, mp1, mp2);
}

static MsgResult on_button1_up(Window w, DisplayData *d, MsgParam mp1, MsgParam mp2) {
    MarkRelease(d, int32_t(ToInt(mp2)));
    return DefaultProc(w, MSG_BUTTON1UP, mp1, mp2);
}

static MsgResult on_button2_down(DisplayData *d, MsgParam mp1, MsgParam mp2) {
    PointClick(d, int32_t(ToInt(mp1)), int32_t(ToInt(mp2)));
    return 0;
}

static MsgResult on_timer(DisplayData *d, MsgParam id) {
    if (id == TID_AUTOSCROLL)
        MarkTick(d);
    else if (id == TID_REPAINT)
        FrameTick(d);
    else if (id == TID_SCROLLBAR)
        ScrollBarTick(d);
    return 0;
}

static MsgResult on_append_text(DisplayData *d, char *text) {
    if (!text)
        return 1; // nothing handed over
    ViewMove moved;
    ViewAppend(d, text, &moved);
    QueueViewMove(d, moved);
    return 1;
}

// The ring copies each piece; the batch, and with it the sender's credit, goes at the end.
// The whole batch is one change: an idle display paints it at once, all of it.
static MsgResult on_append_batch(DisplayData *d, std::unique_ptr<AppendBatch> batch) {
    if (!batch)
        return 1;
    for (size_t i = 0; i < batch->count(); ++i) {
        ViewMove moved;
        ViewAppendPiece(d, batch->piece(i), &moved);
        NoteViewMove(d, moved);
    }
    ScheduleFlush(d);
    return 1;
}

static MsgResult on_set_font_size(DisplayData *d, MsgParam points) {
    return SetDisplayFont(d, int16_t(points & 0xFFFF)) ? 1 : 0;
}

static MsgResult on_copy_marked(DisplayData *d) {
    return CopyMarked(d) ? 1 : 0;
}

static MsgResult on_unmark(DisplayData *d) {
    d->markFirst = d->markLast = 0;
    d->markShown = 0;
    RepaintAll(d);
    return 1;
}

static MsgResult on_erase_all(DisplayData *d) {
    ViewErase(d);
    RepaintAll(d);
    return 1;
}

static MsgResult on_set_review(DisplayData *d, MsgParam on) {
    return SetReview(d, on != 0);
}

static MsgResult on_search(DisplayData *d, char *text) {
    return SearchStart(d, text);
}

static MsgResult on_search_next(DisplayData *d) {
    return SearchNext(d);
}

static MsgResult on_marked_size(DisplayData *d) {
    return MarkedSize(d);
}

static MsgResult on_get_marked(DisplayData *d, MsgParam size, char *buf) {
    return GetMarked(d, size, buf);
}

// The scroll bar's notifications; the display owns no other control.
static MsgResult on_control(DisplayData *d, MsgParam mp1, MsgParam mp2) {
    if (ControlId(mp1) == ID_DISPLAY_SCROLLBAR && ControlCode(mp1) == CN_SCROLL)
        ScrollBarMoved(d, int32_t(ToInt(mp2)));
    return 0;
}

static MsgResult handle(Window w, DisplayData *d, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_DESTROY: return on_destroy(w, d);
    case MSG_SIZE: return on_size(w, d);
    case MSG_PAINT: return on_paint(d, reinterpret_cast<PaintContext *>(mp1));
    case MSG_KEY: return on_key(d, mp1, mp2);
    case MSG_BUTTON1DOWN: return on_button1_down(w, d, mp1, mp2);
    case MSG_MOUSEMOVE: return on_pointer_move(w, d, mp1, mp2);
    case MSG_BUTTON1UP: return on_button1_up(w, d, mp1, mp2);
    case MSG_BUTTON2DOWN: return on_button2_down(d, mp1, mp2);
    case MSG_TIMER: return on_timer(d, mp1);
    case UM_APPENDTEXT: return on_append_text(d, reinterpret_cast<char *>(mp1));
    case UM_APPENDBATCH: return on_append_batch(d, TakeAppendBatch(mp1, mp2));
    case UM_SETFONTSIZE: return on_set_font_size(d, mp1);
    case UM_COPYMARKED: return on_copy_marked(d);
    case UM_UNMARK: return on_unmark(d);
    case UM_ERASEALL: return on_erase_all(d);
    case UM_SETREVIEW: return on_set_review(d, mp1);
    case UM_SEARCH: return on_search(d, reinterpret_cast<char *>(mp1));
    case UM_SEARCHNEXT: return on_search_next(d);
    case UM_MARKEDSIZE: return on_marked_size(d);
    case UM_GETMARKED: return on_get_marked(d, mp1, reinterpret_cast<char *>(mp2));
    case MSG_WHEEL: WheelTurn(d, int32_t(ToInt(mp1))); return 0;
    case MSG_INPUTSEEN: FoundInputSeen(d, mp1); return 0;
    case MSG_CONTROL: return on_control(d, mp1, mp2);
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

MsgResult DISPLAYWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg == MSG_CREATE)
        return on_create(w);
    DisplayData *d = DisplayDataOf(w);
    if (!d) {
        // Text handed over after the record is gone is still owned here.
        if (msg == UM_APPENDTEXT)
            std::free(reinterpret_cast<char *>(mp1));
        else if (msg == UM_APPENDBATCH)
            TakeAppendBatch(mp1, mp2);
        return DefaultProc(w, msg, mp1, mp2);
    }
    if (msg == MSG_DESTROY)
        return on_destroy(w, d);
    MsgResult r = handle(w, d, msg, mp1, mp2);
    // Whatever the message did to the ring or the view, the found line and the scroll bar
    // follow it.
    if (msg == UM_APPENDTEXT || msg == UM_APPENDBATCH) {
        CheckFoundLine(d);
        SyncScrollBarSoon(d);
    } else if (msg != MSG_PAINT) {
        CheckFoundLine(d);
        SyncScrollBar(d);
    }
    return r;
}

bool RegisterDisplayClass() {
    return RegisterWindowClass(DISPLAY_CLASS, DISPLAYWINPROC);
}
