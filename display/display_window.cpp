// DISPLAYWINPROC and its handlers: each message goes to the part or the action that owns it,
// and the found line and the scroll bar follow whatever it did.
#include "display/display_window.h"

#include "core/display_messages.h"
#include "core/shown_line.h"
#include "display/clip_copy.h"
#include "display/display_actions.h"
#include "display/display_bar.h"
#include "display/display_data.h"
#include "display/display_theme.h"
#include "display/marked_text.h"
#include "display/marking.h"
#include "display/painting.h"
#include "display/point_click.h"
#include "display/review.h"
#include "display/scroll_view.h"
#include "display/search.h"
#include "display/view_update.h"
#include "platform/ui/keys.h"
#include "platform/ui/paint.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"
#include "settings/preferences.h"

#include <memory>
#include <string>

DisplayData *DisplayDataOf(Window display) {
    return WindowWordAs<DisplayData>(display);
}

static MsgResult on_create(Window w) {
    auto owned = std::make_unique<DisplayData>();
    DisplayData *d = owned.get();
    SetWindowWordTo(w, owned.release()); // the window word owns it until MSG_DESTROY
    d->self = w;
    d->parent = WindowParent(w);
    d->owner = DisplayOwner{WindowOwner(w), WindowId(w)};
    AttachView(&d->view, w, WindowRect(w));
    // Every paint fills its update rectangle, so the window can be scrolled by a blit.
    SetOpaquePaint(w, true);
    // A new line scrolls the whole display: kept pixels make that a move of where its top
    // row is kept.
    KeepWindowPixels(w);
    RepaintAll(&d->view);
    LoadFontList(&d->fonts);
    SetDisplayFont(d, 8);
    CreateDisplayScrollBar(&d->bar, d->parent, w, d->view, d->ring);
    return 0;
}

// The object, and with it the ring, goes with the window.
static MsgResult on_destroy(Window w, DisplayData *d) {
    StopFrames(&d->view);
    StopMarkTimer(d);
    DropScrollBar(&d->bar);
    SetWindowWordTo<DisplayData>(w, nullptr);
    std::unique_ptr<DisplayData> gone(d);
    return 0;
}

// Text handed over after the object is gone is still taken here.
static MsgResult on_gone(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case UM_APPENDTEXT: TakeAppendText(mp1); return 1;
    case UM_APPENDBATCH: TakeAppendBatch(mp1, mp2); return 1;
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

static MsgResult on_size(Window w, DisplayData *d) {
    ResizeDisplay(d, WindowRect(w)); // the class redraws the whole window on every resize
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

// The lines a drag marked become the selection, which a middle click elsewhere pastes.
static MsgResult on_button1_up(Window w, DisplayData *d, MsgParam mp1, MsgParam mp2) {
    const bool dragged = d->marks.dragging;
    MarkRelease(d, int32_t(ToInt(mp2)));
    if (dragged)
        CopyMarked(d->marks, d->ring, PreferredEncoding(), &d->selectionBlock,
                   ClipboardKind::Selection);
    return DefaultProc(w, MSG_BUTTON1UP, mp1, mp2);
}

static MsgResult on_button2_down(DisplayData *d, MsgParam mp1, MsgParam mp2) {
    PointClick(d, int32_t(ToInt(mp1)), int32_t(ToInt(mp2)));
    return 0;
}

// The middle button pastes the selection into the command line, which the owner keeps.
static MsgResult on_button3_down(DisplayData *d) {
    NotifyOwner(d->owner, DN_PASTESELECTION, 0);
    return 0;
}

static MsgResult on_wheel(DisplayData *d, MsgParam mp1) {
    WheelTurn(d, int32_t(ToInt(mp1)));
    return 0;
}

static MsgResult on_timer(DisplayData *d, MsgParam id) {
    if (id == TID_AUTOSCROLL)
        MarkTick(d);
    else if (id == TID_REPAINT)
        FrameTick(&d->view);
    else if (id == TID_SCROLLBAR)
        ScrollBarTick(&d->bar, d->view, d->ring);
    return 0;
}

static MsgResult on_input_seen(DisplayData *d, MsgParam token) {
    FoundInputSeen(d, token);
    return 0;
}

// The scroll bars' notifications; the display owns no other control.
static MsgResult on_control(DisplayData *d, MsgParam mp1, MsgParam mp2) {
    if (ControlCode(mp1) != CN_SCROLL)
        return 0;
    if (ControlId(mp1) == ID_DISPLAY_SCROLLBAR)
        ScrollBarMoved(d, int32_t(ToInt(mp2)));
    else if (ControlId(mp1) == ID_DISPLAY_HSCROLLBAR)
        MoveSideways(d, int32_t(ToInt(mp2)));
    return 0;
}

static MsgResult on_append_text(DisplayData *d, OwnedText text) {
    if (!text)
        return 1; // nothing handed over
    ViewMove moved;
    AppendText(d, std::move(text), &moved);
    QueueViewMove(&d->view, moved);
    return 1;
}

// The ring copies each piece; the batch, and with it the sender's credit, goes at the end.
// The whole batch is one change: an idle display paints it at once, all of it.
static MsgResult on_append_batch(DisplayData *d, std::unique_ptr<AppendBatch> batch) {
    if (!batch)
        return 1;
    AppendBatchPieces(d, *batch);
    ScheduleFlush(&d->view);
    return 1;
}

static MsgResult on_set_font_size(DisplayData *d, int32_t points) {
    return SetDisplayFont(d, points) ? 1 : 0;
}

static MsgResult on_copy_marked(DisplayData *d) {
    return CopyMarked(d->marks, d->ring, PreferredEncoding(), &d->clipBlock) ? 1 : 0;
}

static MsgResult on_unmark(DisplayData *d) {
    Unmark(&d->marks);
    RepaintAll(&d->view);
    return 1;
}

static MsgResult on_erase_all(DisplayData *d) {
    EraseDisplay(d);
    // The newest line is empty now: Zelvon's own text needs no line feed before it.
    ClearShownLine();
    RepaintAll(&d->view);
    return 1;
}

static MsgResult on_set_review(DisplayData *d, bool on) {
    return SetReview(d, on) ? 1 : 0;
}

static MsgResult on_search(DisplayData *d, char *pattern) {
    return SearchStart(d, pattern) ? 1 : 0;
}

static MsgResult on_search_next(DisplayData *d) {
    return SearchNext(d) ? 1 : 0;
}

static MsgResult on_marked_size(DisplayData *d) {
    return MarkedSize(d->marks, d->ring);
}

static MsgResult on_get_marked(DisplayData *d, std::span<char> buffer) {
    return GetMarked(d->marks, d->ring, buffer);
}

static MsgResult on_place(Window w, DisplayData *d, const Rect *area) {
    if (area)
        PlaceDisplay(&d->bar, w, *area);
    return 1;
}

static MsgResult on_set_theme(DisplayData *d, bool dark) {
    SetDisplayTheme(d, dark ? Theme::Dark : Theme::Light);
    return 1;
}

static MsgResult on_query_font(DisplayData *d) {
    return d->fonts.request.match;
}

static MsgResult on_query_newest(DisplayData *d, std::string *line) {
    if (line)
        line->assign(NewestShownText(d->ring));
    return 1;
}

// The preferences changed (the Preferences dialog): the text is laid out as they say now.
static MsgResult on_text_look(DisplayData *d) {
    RefreshTextLayout(d);
    return 1;
}

static MsgResult handle(Window w, DisplayData *d, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_SIZE: return on_size(w, d);
    case MSG_PAINT: return on_paint(d, ParamAs<PaintContext>(mp1));
    case MSG_KEY: return on_key(d, mp1, mp2);
    case MSG_BUTTON1DOWN: return on_button1_down(w, d, mp1, mp2);
    case MSG_MOUSEMOVE: return on_pointer_move(w, d, mp1, mp2);
    case MSG_BUTTON1UP: return on_button1_up(w, d, mp1, mp2);
    case MSG_BUTTON2DOWN: return on_button2_down(d, mp1, mp2);
    case MSG_BUTTON3DOWN: return on_button3_down(d);
    case MSG_WHEEL: return on_wheel(d, mp1);
    case MSG_TIMER: return on_timer(d, mp1);
    case MSG_INPUTSEEN: return on_input_seen(d, mp1);
    case MSG_CONTROL: return on_control(d, mp1, mp2);
    case UM_APPENDTEXT: return on_append_text(d, TakeAppendText(mp1));
    case UM_APPENDBATCH: return on_append_batch(d, TakeAppendBatch(mp1, mp2));
    case UM_SETFONTSIZE: return on_set_font_size(d, FontSizeOf(mp1));
    case UM_COPYMARKED: return on_copy_marked(d);
    case UM_UNMARK: return on_unmark(d);
    case UM_ERASEALL: return on_erase_all(d);
    case UM_SETREVIEW: return on_set_review(d, ReviewWantedOf(mp1));
    case UM_SEARCH: return on_search(d, SearchPatternOf(mp1));
    case UM_SEARCHNEXT: return on_search_next(d);
    case UM_MARKEDSIZE: return on_marked_size(d);
    case UM_GETMARKED: return on_get_marked(d, MarkedBufferOf(mp1, mp2));
    case UM_PLACE: return on_place(w, d, PlaceAreaOf(mp1));
    case UM_QUERYFONT: return on_query_font(d);
    case UM_SETTHEME: return on_set_theme(d, DarkThemeOf(mp1));
    case UM_QUERYNEWEST: return on_query_newest(d, NewestLineOutOf(mp1));
    case UM_TEXTLOOK: return on_text_look(d);
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

MsgResult DISPLAYWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg == MSG_CREATE)
        return on_create(w);
    DisplayData *d = DisplayDataOf(w);
    if (!d)
        return on_gone(w, msg, mp1, mp2);
    if (msg == MSG_DESTROY)
        return on_destroy(w, d);
    // The preferences are read at their use; a paint draws what the last message laid out.
    if (msg != MSG_PAINT)
        RefreshTextLayout(d);
    MsgResult r = handle(w, d, msg, mp1, mp2);
    // Whatever the message did to the ring or the view, the found line and the scroll bar
    // follow it; a paint changes neither.
    if (msg == UM_APPENDTEXT || msg == UM_APPENDBATCH)
        FollowAppends(d);
    else if (msg != MSG_PAINT)
        FollowView(d);
    return r;
}

bool RegisterDisplayClass() {
    return RegisterWindowClass(DISPLAY_CLASS, DISPLAYWINPROC);
}
