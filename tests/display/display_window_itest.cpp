// The display window on the offscreen platform: created under a frame whose client records
// the display's notifications, driven by the messages and pointer events its users send.
#include "display_fixture.h"

#include "core/app_state.h"
#include "core/display_messages.h"
#include "display/display_window.h"
#include "display/marking.h"
#include "display/view_update.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/paint.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"
#include "settings/user_profile.h"
#include "tests/support/recording_window.h"
#include "tests/support/text_preferences.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testkit;

// Posted to the client behind a test's other messages: posted messages are served in order, so its
// arrival shows that those ahead of it were handled.
constexpr Msg kSentinel = MSG_USER + 999;

using Note = std::pair<uint32_t, MsgParam>; // notification code, value
// Holds notifications in the order they arrived. SetUp empties it last, so what creation and the
// first resize sent is not part of a test's expectation.
std::vector<Note> g_notes;
bool g_sentinelSeen = false;

// The display's owner is a recording client that keeps the display's notifications.
void record_client(const Posted &p) {
    // The sender's id and the notification code are packed together in mp1. Checking the id keeps
    // control messages of other windows out of the list.
    if (p.msg == MSG_CONTROL && ControlId(p.mp1) == ID_DISPLAY)
        g_notes.emplace_back(ControlCode(p.mp1), p.mp2);
    else if (p.msg == kSentinel)
        g_sentinelSeen = true;
}

// Lives for the whole suite, so the two handles below stay usable until TearDownTestSuite resets
// it.
std::unique_ptr<RecordingFrame> g_host;
Window g_frame = 0, g_client = 0;

// The update rectangle of every paint the display gets while a test watches.
std::vector<Rect> g_paints;
// The procedure that SubclassWindow replaced. PAINTWATCHPROC forwards to it, and the tests hand it
// back to SubclassWindow when they stop watching.
WindowProc g_displayProc = nullptr;
MsgResult PAINTWATCHPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    // The rectangle is read before the message is forwarded, so the list shows what was asked for,
    // whatever the display then does with the context.
    if (msg == MSG_PAINT && mp1)
        g_paints.push_back(ParamAs<PaintContext>(mp1)->updateRect());
    return CallProc(g_displayProc, w, msg, mp1, mp2);
}

// Each test gets a fresh display 30 rows high under the shared frame. Tests act through messages
// and read the outcome in d_, in g_notes or on the clipboard. Positions are given in rows counted
// up from the bottom edge, so row 0 is the lowest row and shows the newest line unless the view
// has been moved back.
class DisplayWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RegisterDisplayClass();
        g_host = std::make_unique<RecordingFrame>(800, 700);
        // The hook and the answer are in place before the first display exists, so its
        // notifications are recorded and its requests answered from creation on.
        g_host->client().hook = record_client;
        g_host->client().answer = [](const Posted &) { return MsgResult(0); };
        g_frame = g_host->frame();
        g_client = g_host->client();
        ASSERT_NE(g_client, 0u);
    }
    static void TearDownTestSuite() { g_host.reset(); }

    void SetUp() override {
        // The word-click tests depend on this set: the blank separates "dd" from "ebx", and the
        // parentheses cut "foo(bar)" into "foo" and "bar".
        std::strcpy(g_profile.delimiters, "()=[]{}:.,'\"+-*# ");
        w_ = CreateWindow(DISPLAY_CLASS, g_client, g_client, ID_DISPLAY, 0);
        ASSERT_NE(w_, 0u);
        d_ = DisplayDataOf(w_);
        ASSERT_NE(d_, nullptr);
        ASSERT_NE(d_->fonts.current, nullptr) << "the offscreen screen offers a fixed font";
        h_ = d_->fonts.current->maxBaselineExt;
        ASSERT_GT(h_, 0);
        resize_rows(30);
        // The order matters: messages left over from creation and resizing are served first, and
        // only then is the list cleared. The other way round they would turn up in the test's
        // notes.
        drain();
        g_notes.clear();
    }
    void TearDown() override {
        DestroyWindow(w_);
        // Puts an empty recorder in place of one a test has installed, so that it does not carry
        // over into the next test.
        SetDesktopRecorder(DesktopRecorder{});
        // Serves what the destroyed window left in the queue, so that it cannot reach the next
        // test.
        drain();
    }

    // Makes the window `rows` rows and half a row high.
    void resize_rows(uint32_t rows, int32_t width = 700) {
        // The extra half row must not count as a visible row. With a row height of 16 and 30 rows
        // the window is 488 high, and 30 full rows fit.
        int32_t height = int32_t(rows) * h_ + h_ / 2;
        SetWindowRect(w_, 0, 0, width, height);
        // The display learns its new size from an event, so this waits for its own copy of the
        // rectangle to change. Reading visibleRows straight after SetWindowRect could give the old
        // count.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return d_->view.clientRect.top == height && d_->view.clientRect.right == width; },
            30000));
        ASSERT_EQ(d_->view.visibleRows, rows);
    }
    // Serves every message posted so far.
    void drain() {
        // Must be cleared before the post. A flag still set by an earlier drain would end the wait
        // at once, with the queue unserved.
        g_sentinelSeen = false;
        PostMsg(g_client, kSentinel);
        ASSERT_TRUE(ProcessEventsUntil([] { return g_sentinelSeen; }, 30000));
    }
    // Sent, not posted: the text has been handled when this returns, so a test can look at the
    // ring without draining.
    void append(const std::string &text) { EXPECT_TRUE(SendAppendText(w_, HeapText(text))); }
    void lines(int n, const std::string &prefix = "line") {
        for (int i = 0; i < n; ++i)
            append(prefix + std::to_string(i) + "\n");
    }
    // Sends the key straight to the display, so keyboard focus plays no part. The flags can be
    // replaced to send a key-up or a character key instead.
    MsgResult key(uint32_t vk, uint32_t flags = KF_VIRTUALKEY) {
        return SendMsg(w_, MSG_KEY, flags, MakeKeyCode(vk, 0));
    }
    // The middle of the row, counted from the bottom edge where y is 0. With a row height of 16,
    // row 4 gives 72, well away from its edges at 64 and 80.
    int32_t row_y(int32_t row) const { return row * h_ + h_ / 2; }
    // The middle of a character cell. It relies on the font being fixed pitch, where the average
    // width is the width of each column.
    int32_t col_x(int32_t col) const {
        int32_t cw = d_->fonts.current->avgCharWidth;
        return col * cw + cw / 2;
    }
    // The three pointer helpers use a constant x of 5, because a mark consists of whole lines and
    // only y selects them.
    void press(int32_t y) { SendMsg(w_, MSG_BUTTON1DOWN, 5, FromInt(y)); }
    void move(int32_t y) { SendMsg(w_, MSG_MOUSEMOVE, 5, FromInt(y)); }
    void release(int32_t y) { SendMsg(w_, MSG_BUTTON1UP, 5, FromInt(y)); }
    // The first row becomes the anchor. Higher rows are older, so mark_rows(2, 1) starts at the
    // older line and mark_rows(1, 3) drags back in time.
    void mark_rows(int32_t from, int32_t to) {
        press(row_y(from));
        move(row_y(to));
        release(row_y(to));
    }

    Window w_ = 0;
    DisplayData *d_ = nullptr;
    int32_t h_ = 0;
};

TEST_F(DisplayWindow, CreationStartsWithOneEmptyLineAndTheEightPointFont) {
    EXPECT_EQ(d_->ring.lineCount, 1u);
    EXPECT_STREQ(d_->ring.line(0), "");
    EXPECT_EQ(d_->owner.window, g_client);
    EXPECT_EQ(d_->parent, g_client);
    EXPECT_EQ(d_->owner.windowId, ID_DISPLAY);
    EXPECT_EQ(d_->self, w_);
    // The size is kept in points and the font's own size in tenths of a point, hence 8 here and 80
    // below.
    EXPECT_EQ(d_->fonts.size, 8);
    EXPECT_EQ(d_->fonts.current->pointSizeTenths, 80);
    EXPECT_GT(d_->fonts.count, 0u);
    EXPECT_EQ(d_->fonts.request.match, d_->fonts.current->match);
    EXPECT_EQ(d_->fonts.textBundle.color, COLOR_BLACK);
    EXPECT_EQ(d_->fonts.textBundle.backColor, COLOR_WHITE);
    EXPECT_EQ(d_->view.reviewMode, 0u);
    EXPECT_EQ(d_->marks.shown, 0u);
    EXPECT_EQ(d_->search.text, nullptr);
}

// A line feed completes a line but does not yet start another; the next text does. That is why two
// completed lines give a count of 2, not 3.
TEST_F(DisplayWindow, AppendedPiecesFormLines) {
    append("abc");
    append("def\n");
    append("x\n");
    EXPECT_EQ(d_->ring.lineCount, 2u);
    EXPECT_EQ(RingLines(d_), (std::vector<std::string>{"abcdef\n", "x\n"}));
    EXPECT_TRUE(SendAppendText(w_, OwnedText())) << "no text is no change";
    EXPECT_EQ(d_->ring.lineCount, 2u);
}

TEST_F(DisplayWindow, PostedTextAndBatchesArriveInOrder) {
    PostAppendText(w_, HeapText("first\n"));
    auto batch = std::make_unique<AppendBatch>();
    // The pieces ignore line borders on purpose: "sec" is completed by the next piece, the
    // backspace removes the b so that "ab\b" and "c\n" give "ac\n", and "open" stays unfinished
    // until the separately posted text ends it.
    for (const char *p : {"sec", "ond\n", "ab\b", "c\n", "open"})
        batch->add(p);
    PostAppendBatch(w_, std::move(batch));
    PostAppendText(w_, HeapText(" end\n"));
    drain();
    EXPECT_EQ(RingLines(d_),
              (std::vector<std::string>{"first\n", "second\n", "ac\n", "open end\n"}));
}

// Appends are stored at once; their scrolling waits for one flush per frame, which the
// repaint timer brings.
TEST_F(DisplayWindow, AFloodIsStoredAtOnceAndPaintedOncePerFrame) {
    const int total = 100000;
    // Makes 1000 batches of 100 lines, far more than the ring holds, so the oldest lines are
    // overwritten many times.
    for (int i = 0; i < total; i += 100) {
        auto batch = std::make_unique<AppendBatch>();
        for (int k = i; k < i + 100; ++k)
            batch->add("flood " + std::to_string(k) + "\n");
        PostAppendBatch(w_, std::move(batch));
    }
    drain();
    ASSERT_EQ(d_->ring.lineCount, kRingSlots);
    std::vector<std::string> held = RingLines(d_);
    // Checks every slot, oldest first: with 10240 slots the oldest line left of 100000 is "flood
    // 89760".
    for (uint32_t i = 0; i < kRingSlots; ++i)
        ASSERT_EQ(held[i], "flood " + std::to_string(total - kRingSlots + i) + "\n") << i;
    // The count may stop one above the visible rows, since scrolling further would show nothing
    // more. With 30 rows it is at most 31 however many lines came.
    EXPECT_LE(d_->view.pendingRows, d_->view.visibleRows + 1) << "a count, not a queue of scrolls";
    // The timer goes off at a tick that finds nothing to paint, so by then the pending counts must
    // be zero and the view must have reached the newest line.
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.repaintTimerOn == 0; }, 30000));
    EXPECT_EQ(d_->view.pendingRows, 0u);
    EXPECT_EQ(d_->view.pendingLowestRow, 0u);
    EXPECT_EQ(d_->view.bottom, d_->ring.newest);
}

// A change that comes between frames is painted before its message returns, and an echoed
// character repaints only its row; what comes while that frame is open waits for the frame's
// tick, and the first tick with nothing to paint ends the frames.
TEST_F(DisplayWindow, AChangeBetweenFramesIsPaintedAtOnceAndOnlyWhereItChanged) {
    lines(5);
    append("prompt> ");
    drain();
    // No frame may be open and no paint outstanding when watching starts, or "x" would wait for a
    // tick and older paints would be counted. The watching procedure therefore goes in last.
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.repaintTimerOn == 0; }, 30000));
    UpdateWindow(w_);
    g_paints.clear();
    g_displayProc = SubclassWindow(w_, PAINTWATCHPROC);

    append("x"); // the echo of a key, with no frame open
    EXPECT_EQ(d_->view.pendingLowestRow, 0u) << "flushed at once";
    EXPECT_EQ(d_->view.shownBottom, d_->view.bottom);
    ASSERT_EQ(g_paints.size(), 1u) << "painted before the append returned";
    // y grows upward from the bottom edge, so a rectangle from 0 to the row height is the lowest
    // row alone.
    EXPECT_EQ(g_paints[0].bottom, 0);
    EXPECT_EQ(g_paints[0].top, h_) << "one row: the lowest";
    EXPECT_EQ(d_->view.repaintTimerOn, 1u) << "a frame is open";

    append("y"); // while the frame is open: it waits for the tick
    EXPECT_EQ(d_->view.pendingLowestRow, 1u);
    EXPECT_EQ(g_paints.size(), 1u);
    // Completes the line within the same open frame. Together with "y" it must cost a single
    // further paint, which makes two in all.
    append("z\n");
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.repaintTimerOn == 0; }, 30000));
    EXPECT_EQ(d_->view.pendingRows, 0u);
    EXPECT_EQ(d_->view.pendingLowestRow, 0u);
    EXPECT_EQ(g_paints.size(), 2u) << "what the open frame gathered, painted at one tick";
    SubclassWindow(w_, g_displayProc);
    EXPECT_EQ(std::string(d_->ring.line(d_->ring.newest)), "prompt> xyz\n");
}

// Around every request the client is disabled and enabled again; the display looks the same
// either way, so neither costs it a paint.
TEST_F(DisplayWindow, DisablingAndEnablingTheOwnerRepaintsNothing) {
    // More lines than the 30 rows, so the window is full of text.
    lines(40);
    drain();
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.repaintTimerOn == 0; }, 30000));
    UpdateWindow(w_);
    g_paints.clear();
    g_displayProc = SubclassWindow(w_, PAINTWATCHPROC);
    // Only the client is disabled, yet the display counts as disabled too, because a child is
    // enabled only while its parents are.
    EnableWindow(g_client, false);
    ProcessEvents(20);
    // UpdateWindow forces out any paint still due, so an unwanted invalidation would be recorded
    // here and could not go unnoticed.
    UpdateWindow(w_);
    EXPECT_FALSE(IsWindowEnabled(w_));
    EnableWindow(g_client, true);
    ProcessEvents(20);
    UpdateWindow(w_);
    EXPECT_TRUE(IsWindowEnabled(w_));
    SubclassWindow(w_, g_displayProc);
    EXPECT_TRUE(g_paints.empty()) << g_paints.size() << " paints";
}

// Other windows learn the display's font and its newest line by asking it; a window that is
// no display answers nothing.
TEST_F(DisplayWindow, AnswersWhichFontItDrawsInAndWhatItsNewestLineShows) {
    // The client answers every message with 0, so a font match of 0 would not tell a display from
    // another window.
    ASSERT_NE(d_->fonts.request.match, 0u);
    EXPECT_EQ(SendQueryFont(w_), d_->fonts.current->match);
    struct Case {
        const char *text;
        const char *newest; // what the display answers after the text
    };
    // The rows build on each other: each text is appended to the same display. "prompt> " and
    // "cmd\n" join into one line, the next line feed makes an empty newest line so the one before
    // it is reported, and after a second one both are empty.
    const Case cases[] = {
        {"", ""},                 // the new display's one empty line
        {"answer\n", "answer"},   // without its line feed
        {"prompt> ", "prompt> "}, // the debugger waits: its prompt
        {"cmd\n", "prompt> cmd"}, // completed by the echo
        {"\n", "prompt> cmd"},    // an empty newest line: the one before it
        {"\n", ""},               // two empty lines: nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The first case asks a display that has received no text at all.
        if (*c.text)
            append(c.text);
        EXPECT_EQ(SendQueryNewest(w_), c.newest);
    }
    EXPECT_EQ(SendQueryFont(g_client), 0u);
    EXPECT_EQ(SendQueryNewest(0), "");
}

TEST_F(DisplayWindow, ReviewModeFreezesTheViewAndNotifies) {
    lines(100);
    // Lets the frames end before review mode starts, so the zeros expected further down come from
    // review mode holding the view, not from a tick that happened to be late.
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.repaintTimerOn == 0; }, 30000));
    EXPECT_TRUE(SendSetReview(w_, true));
    EXPECT_FALSE(SendSetReview(w_, true)) << "already on";
    uint32_t bottom = d_->view.bottom;
    lines(20, "while reviewing ");
    append("partial");
    // The ring has grown by 21 lines, the last of them unfinished, but the view keeps its old
    // lowest line until review mode is left.
    EXPECT_EQ(d_->view.bottom, bottom);
    EXPECT_EQ(d_->view.reviewOffset, 0u);
    EXPECT_EQ(d_->view.pendingRows, 0u) << "nothing scrolls";
    EXPECT_EQ(d_->view.pendingLowestRow, 0u) << "nothing repaints";
    EXPECT_EQ(d_->view.repaintTimerOn, 0u);
    EXPECT_TRUE(SendSetReview(w_, false));
    EXPECT_FALSE(SendSetReview(w_, false));
    EXPECT_EQ(d_->view.bottom, d_->ring.newest);
    // Two notes for four calls: a call that changes nothing also notifies nobody.
    EXPECT_EQ(g_notes, (std::vector<Note>{{DN_REVIEWCHANGED, 1}, {DN_REVIEWCHANGED, 0}}));
}

TEST_F(DisplayWindow, ReviewKeys) {
    lines(100);
    EXPECT_EQ(key(VK_PAGEUP, KF_VIRTUALKEY | KF_KEYUP), 0u);
    EXPECT_EQ(key(VK_PAGEUP, KF_CHAR), 0u);
    EXPECT_EQ(d_->view.reviewMode, 0u) << "key-ups and character keys are ignored";
    // A page is the 30 visible rows, so two of them reach 60. Up adds one line, Down takes it
    // back, and Page Down returns to 30.
    key(VK_PAGEUP);
    EXPECT_EQ(d_->view.reviewOffset, 30u);
    key(VK_PAGEUP);
    EXPECT_EQ(d_->view.reviewOffset, 60u);
    key(VK_UP);
    EXPECT_EQ(d_->view.reviewOffset, 61u);
    key(VK_DOWN);
    key(VK_PAGEDOWN);
    EXPECT_EQ(d_->view.reviewOffset, 30u);
    key(VK_ESC);
    EXPECT_EQ(d_->view.reviewMode, 0u);
    EXPECT_EQ(d_->view.bottom, d_->ring.newest);
    // Starts again at offset 30, so the thirtieth Down reaches 0 and leaves review mode without
    // Esc.
    key(VK_PAGEUP);
    for (int i = 0; i < 30; ++i)
        key(VK_DOWN);
    EXPECT_EQ(d_->view.reviewMode, 0u) << "Down reaching offset 0 leaves review mode";
    EXPECT_EQ(g_notes, (std::vector<Note>{{DN_REVIEWCHANGED, 1},
                                          {DN_REVIEWCHANGED, 0},
                                          {DN_REVIEWCHANGED, 1},
                                          {DN_REVIEWCHANGED, 0}}));
}

TEST_F(DisplayWindow, FontSizes) {
    std::vector<Alarm> alarms;
    DesktopRecorder r;
    r.alarm = [&](Alarm a) { alarms.push_back(a); };
    SetDesktopRecorder(r);
    EXPECT_TRUE(SendSetFontSize(w_, 12));
    EXPECT_EQ(d_->fonts.size, 12);
    EXPECT_EQ(d_->fonts.current->pointSizeTenths, 120);
    EXPECT_TRUE(alarms.empty());

    // No bitmap font of 50 points: the first fixed-pitch bitmap entry, and one alarm.
    EXPECT_TRUE(SendSetFontSize(w_, 50));
    EXPECT_EQ(d_->fonts.size, 50);
    // Works out the expected fallback independently, in list order: the first entry that is fixed
    // pitch and not an outline font.
    const FontInfo *first = nullptr;
    for (uint32_t i = 0; i < d_->fonts.count && !first; ++i)
        if (d_->fonts.list[i].fixedPitch && !d_->fonts.list[i].outline)
            first = &d_->fonts.list[i];
    EXPECT_EQ(d_->fonts.current, first);
    EXPECT_EQ(alarms, std::vector<Alarm>{Alarm::Error});

    // Only the low 16 bits count.
    EXPECT_TRUE(SendSetFontSize(w_, 0x70008));
    EXPECT_EQ(d_->fonts.size, 8);
    EXPECT_EQ(alarms.size(), 1u);
    // A font change alters the row height, so the number of rows that fit must be computed anew
    // from the same window rectangle.
    EXPECT_EQ(d_->view.visibleRows, FittingRows(d_->view.clientRect, RowHeight(d_->fonts)));
}

TEST_F(DisplayWindow, WindowLowerThanOneRow) {
    lines(5);
    // One pixel short of a full row leaves no visible row. Page Up then moves by zero lines, and
    // the offset stays 0.
    SetWindowRect(w_, 0, 0, 300, h_ - 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.clientRect.top == h_ - 1; }, 30000));
    EXPECT_EQ(d_->view.visibleRows, 0u);
    key(VK_PAGEUP);
    EXPECT_EQ(d_->view.reviewOffset, 0u);
    drain();
}

TEST_F(DisplayWindow, EraseInReviewModeKeepsReviewMode) {
    lines(100);
    // Enters review mode at offset 30 and gives the erase both an offset and a mark to reset.
    key(VK_PAGEUP);
    mark_rows(1, 3);
    ASSERT_EQ(d_->marks.shown, 1u);
    EXPECT_TRUE(SendEraseAll(w_));
    EXPECT_EQ(d_->ring.lineCount, 1u);
    EXPECT_EQ(d_->view.reviewMode, 1u);
    EXPECT_EQ(d_->view.reviewOffset, 0u);
    EXPECT_EQ(d_->marks.shown, 0u);
    EXPECT_EQ(SendMarkedSize(w_), 0u);
    // The single note is from entering review mode. The erase puts the offset back to 0 but does
    // not leave the mode, so it sends none.
    EXPECT_EQ(g_notes, (std::vector<Note>{{DN_REVIEWCHANGED, 1}}));
}

TEST_F(DisplayWindow, MarkingPressDragRelease) {
    lines(100); // newest slot 99 on row 0
    struct Case {
        const char *name;
        std::vector<int32_t> rows; // press, moves..., release
        uint32_t first, last;
    };
    // Row r shows slot 99 - r, so a press on row 4 anchors at slot 95. Dragging up to row 7 gives
    // 92 to 95, down to row 0 gives 95 to 99; the anchor is always one end of the mark. Nothing is
    // unmarked between cases, so each press must start a new mark.
    const Case cases[] = {
        {"press and release on one line", {4, 4}, 95, 95},
        {"down three lines and back leaves the start line", {4, 3, 2, 1, 2, 3, 4, 4}, 95, 95},
        {"drag upward marks older lines", {4, 6, 7, 7}, 92, 95},
        {"drag downward marks newer lines", {4, 2, 0, 0}, 95, 99},
        {"release elsewhere than the last move", {4, 5, 8}, 91, 95},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        press(row_y(c.rows.front()));
        EXPECT_EQ(d_->marks.dragging, 1u);
        EXPECT_EQ(d_->marks.anchor, SlotMinus(99, c.rows.front()));
        // Leaves out both ends of the list: the first row was the press, and the last is used by
        // the release.
        for (size_t i = 1; i + 1 < c.rows.size(); ++i)
            move(row_y(c.rows[i]));
        release(row_y(c.rows.back()));
        EXPECT_EQ(d_->marks.dragging, 0u);
        EXPECT_EQ(d_->marks.shown, 1u);
        EXPECT_EQ(d_->marks.first, c.first);
        EXPECT_EQ(d_->marks.last, c.last);
    }
    // The last case left slots 91 to 95 marked. If the drag were still going on, row 0 would move
    // the newer end to 99.
    move(row_y(0));
    EXPECT_EQ(d_->marks.last, 95u) << "moves without button 1 change nothing";
    EXPECT_TRUE(SendUnmark(w_));
    EXPECT_EQ(d_->marks.shown, 0u);
    EXPECT_FALSE(SendCopyMarked(w_));
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(DisplayWindow, MarkAcrossTheWrapIsCopiedInOrder) {
    // Line i sits in slot i modulo 10240, so line10242 is in slot 2 and line10239 in the last
    // slot.
    lines(kRingSlots + 3); // newest in slot 2: rows 0..3 show slots 2, 1, 0, 10239
    ASSERT_EQ(d_->ring.newest, 2u);
    mark_rows(3, 0);
    // Here first is a larger number than last. A walk over the mark must step with the wrap from
    // 10239 to 0, not compare slot numbers.
    EXPECT_EQ(d_->marks.first, kRingSlots - 1);
    EXPECT_EQ(d_->marks.last, 2u);
    EXPECT_TRUE(SendCopyMarked(w_));
    EXPECT_EQ(ClipboardText(), "line10239\r\nline10240\r\nline10241\r\nline10242\r\n");

    mark_rows(2, 2); // slot 0 alone
    EXPECT_EQ(d_->marks.first, 0u);
    SendCopyMarked(w_);
    EXPECT_EQ(ClipboardText(), "line10240\r\n");
}

// Blanks and tabs are cut at the end of a line but kept at its start, so the tab before "second"
// survives. The third line lies outside the mark and must not appear.
TEST_F(DisplayWindow, CopyTrimsEndsWithCrLfAndAZero) {
    append("first  \n");
    append("\tsecond\t \n");
    append("third\n");
    mark_rows(2, 1);
    ASSERT_TRUE(SendCopyMarked(w_));
    const std::string expect = "first\r\n\tsecond\r\n";
    EXPECT_EQ(ClipboardText(), expect);
    ASSERT_NE(d_->clipBlock, nullptr);
    EXPECT_EQ(std::string(d_->clipBlock.get()), expect);
    EXPECT_EQ(d_->clipBlock.get()[expect.size()], '\0');
}

TEST_F(DisplayWindow, CopyStopsBefore65000Bytes) {
    const std::string body(100, 'q'); // 102 bytes a line on the clipboard
    for (int i = 0; i < 1000; ++i)
        append(body + "\n");
    // More lines than the window shows; the mark belongs to slots, so it is set directly.
    d_->marks.shown = 1;
    // The ring has not wrapped after 1000 lines, so slot numbers equal line numbers and the mark
    // covers them all. 637 lines take 64974 bytes, and the copy ends with a whole line.
    d_->marks.first = 0;
    d_->marks.last = 999;
    ASSERT_TRUE(SendCopyMarked(w_));
    std::string clip = ClipboardText();
    EXPECT_EQ(clip.size(), 637u * 102) << "638 lines would need 65076 bytes";
    EXPECT_EQ(clip.substr(clip.size() - 4), "qq\r\n");
}

TEST_F(DisplayWindow, CopySkipsTheBlankRowsAboveTheOldestLine) {
    append("one\n");
    append("two\n");
    mark_rows(20, 0);
    // The newest line is in slot 1, so 20 back wraps to slot 10221, which has no line. The mark
    // keeps that slot; the copy and the size pass over the gap.
    EXPECT_EQ(d_->marks.first, SlotMinus(d_->ring.newest, 20));
    ASSERT_TRUE(SendCopyMarked(w_));
    EXPECT_EQ(ClipboardText(), "one\r\ntwo\r\n");
    EXPECT_EQ(SendMarkedSize(w_), 2u + 6 + 6);
}

TEST_F(DisplayWindow, MarkedSizeAndMarkedText) {
    append("abc\n");
    append("defgh\n");
    append("not marked\n");
    mark_rows(2, 1);
    // The size is 2 plus, for each line, its stored length and 2 more: 2 + (4 + 2) + (6 + 2) = 16.
    EXPECT_EQ(SendMarkedSize(w_), 16u);
    // Filled with x, so the zeros found below must have been written by the call.
    std::vector<char> buf(16, 'x');
    // Each line is followed by a zero and the list by one more: 5 + 7 + 1 = 13 bytes, within the
    // 16 announced.
    EXPECT_EQ(SendGetMarked(w_, buf), 13u);
    EXPECT_EQ(std::string(buf.data(), 13), std::string("abc\n\0defgh\n\0\0", 13));
}

TEST_F(DisplayWindow, PointAndClickTypesTheWord) {
    append("dd ebx\n");   // row 1
    append("foo(bar)\n"); // row 0
    struct Case {
        int32_t row, col;
        std::string word;
    };
    // A click on a delimiter takes the word after it: column 2 of "dd ebx" is the blank, which
    // gives "ebx".
    const Case cases[] = {{1, 0, "dd"}, {1, 1, "dd"}, {1, 2, "ebx"}, {0, 4, "bar"}, {0, 0, "foo"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word + " at column " + std::to_string(c.col));
        g_notes.clear();
        EXPECT_EQ(SendMsg(w_, MSG_BUTTON2DOWN, FromInt(col_x(c.col)), FromInt(row_y(c.row))), 0u);
        // The list is compared without a drain, so the start, one note for each character and the
        // end must have arrived by the time the click returns.
        std::vector<Note> expect{{DN_WORDSTART, 0}};
        for (char ch : c.word)
            expect.emplace_back(DN_WORDCHAR, MsgParam(uint8_t(ch)));
        expect.emplace_back(DN_WORDEND, 0);
        EXPECT_EQ(g_notes, expect);
    }
    g_notes.clear();
    SendMsg(w_, MSG_BUTTON2DOWN, FromInt(col_x(20)), FromInt(row_y(0)));
    SendMsg(w_, MSG_BUTTON2DOWN, FromInt(col_x(0)), FromInt(row_y(9)));
    EXPECT_TRUE(g_notes.empty()) << "right of the text, and a row without a line";
    // Column 7 is the closing parenthesis at the end of the text, so no word follows it.
    SendMsg(w_, MSG_BUTTON2DOWN, FromInt(col_x(7)), FromInt(row_y(0)));
    EXPECT_EQ(g_notes, (std::vector<Note>{{DN_WORDSTART, 0}, {DN_WORDEND, 0}}))
        << "an empty word still starts and ends";
}

TEST_F(DisplayWindow, Search) {
    EXPECT_FALSE(SendSearchNext(w_)) << "no search text yet";
    for (int i = 0; i < 60; ++i)
        append((i % 20 == 3 ? "TRAP at " : "quiet ") + std::to_string(i) + "\n");
    // A writable array, since the search turns the pattern to upper case in place. That also lets
    // "trap" find "TRAP".
    char pattern[] = "trap";
    EXPECT_TRUE(SendSearch(w_, pattern));
    EXPECT_STREQ(pattern, "TRAP");
    EXPECT_EQ(d_->view.bottom, 43u);
    EXPECT_TRUE(SendSearchNext(w_));
    EXPECT_EQ(d_->view.bottom, 23u);
    EXPECT_TRUE(SendSearchNext(w_));
    EXPECT_EQ(d_->view.bottom, 3u);
    EXPECT_FALSE(SendSearchNext(w_));
    EXPECT_EQ(d_->view.bottom, 3u) << "the view stays";
    // The newest line is 59 and the match is 3, hence 56. Only the first match entered review
    // mode, so there is one note for the three.
    EXPECT_EQ(d_->view.reviewOffset, 56u);
    EXPECT_EQ(g_notes, (std::vector<Note>{{DN_REVIEWCHANGED, 1}}));
}

// The characters the display shows go on the clipboard as UTF-8: a byte that is no part of a
// character as its Latin-1 letter, trailing blanks trimmed as before.
TEST_F(DisplayWindow, CopyPutsTheShownCharactersOnTheClipboardInUtf8) {
    UseTextChoices text({ENCODING_UTF8});
    append("Gr\u00fc\u00dfe \u2014 \u2713 \u00b5s \u00b0C  \n");
    // The byte e9 is followed by a tab and so forms no UTF-8 character; it is copied as its
    // Latin-1 letter. The tab then counts as a trailing blank and goes.
    append("\u6f22\u5b57 caf\xe9\t\n");
    append("not marked\n");
    mark_rows(2, 1);
    ASSERT_TRUE(SendCopyMarked(w_));
    const std::string expect = "Gr\u00fc\u00dfe \u2014 \u2713 \u00b5s \u00b0C\r\n"
                               "\u6f22\u5b57 caf\u00e9\r\n";
    EXPECT_EQ(ClipboardText(UiEncoding::Utf8), expect);
    EXPECT_EQ(std::string(d_->clipBlock.get()), expect);
}

// In Latin-1 every byte is its character on the clipboard, and reads back as the same byte.
TEST_F(DisplayWindow, CopyInLatin1PutsEveryByteAsItsCharacter) {
    UseTextChoices text(kBytesAsBefore);
    // The literal is split because an e right after \xdf would be read as another digit of the hex
    // escape.
    append("Gr\xfc\xdf"
           "e \xb5s\n");
    append("\u2713\n"); // three bytes, three Latin-1 characters
    mark_rows(1, 0);
    ASSERT_TRUE(SendCopyMarked(w_));
    EXPECT_EQ(ClipboardText(UiEncoding::Latin1), "Gr\xfc\xdf"
                                                 "e \xb5s\r\n\u2713\r\n");
    // Read as UTF-8, each byte above 7f appears as a two-byte character, and the check mark's
    // three bytes become three separate ones.
    EXPECT_EQ(ClipboardText(UiEncoding::Utf8), "Gr\u00fc\u00dfe \u00b5s\r\n\u00e2\u009c\u0093\r\n");
}

// The limit counts what goes on the clipboard: a broken byte takes two bytes there.
TEST_F(DisplayWindow, CopyLimitCountsTheUtf8OnTheClipboard) {
    UseTextChoices text({ENCODING_UTF8});
    struct Case {
        const char *name;
        std::string body; // stored 100 bytes
        size_t lines;     // that fit in 65000 bytes
        size_t size;      // of each on the clipboard, CR LF included
    };
    std::string two;
    for (int i = 0; i < 50; ++i)
        two += "\u00fc";
    // Both bodies store 100 bytes. The intact letters keep their size, but each broken byte
    // becomes a two-byte letter, so a line takes 200 + 2 bytes: 321 lines make 64842, and one more
    // would make 65044.
    const Case cases[] = {
        {"two-byte characters", two, 637, 102},
        {"broken bytes", std::string(100, '\xfc'), 321, 202},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SendEraseAll(w_);
        for (int i = 0; i < 700; ++i)
            append(c.body + "\n");
        d_->marks.shown = 1;
        // Counts back from the newest slot instead of assuming where lines start after an erase.
        // The 700 lines are more than fit in either case.
        d_->marks.first = SlotMinus(d_->ring.newest, 699);
        d_->marks.last = d_->ring.newest;
        ASSERT_TRUE(SendCopyMarked(w_));
        const std::string clip = ClipboardText(UiEncoding::Utf8);
        EXPECT_EQ(clip.size(), c.lines * c.size);
        // The two bytes of the letter and CR LF make four, so this shows that the last line was
        // not cut inside a character.
        EXPECT_EQ(clip.substr(clip.size() - 4), "\u00fc\r\n");
    }
}

// A click types the word's characters as code points; in Latin-1 its bytes, as before.
TEST_F(DisplayWindow, PointAndClickTypesTheCharactersOfTheWord) {
    struct Case {
        const char *name;
        uint32_t encoding;
        int32_t col;
        std::u32string word;
    };
    // In UTF-8 the first word fills columns 0 to 4, the two wide characters 6 to 9 and the check
    // mark 11, so column 9 is the right half of the second wide one. In Latin-1 each byte has its
    // own column, and column 2 is the first byte of the third letter.
    const Case cases[] = {
        {"on a two-byte letter", ENCODING_UTF8, 2, U"Gr\u00fc\u00dfe"},
        {"on the first column of a wide character", ENCODING_UTF8, 6, U"\u6f22\u5b57"},
        {"on its second column", ENCODING_UTF8, 9, U"\u6f22\u5b57"},
        {"after the wide characters", ENCODING_UTF8, 11, U"\u2713x"},
        {"Latin-1: the bytes as letters", ENCODING_LATIN1, 2, U"Gr\u00c3\u00bc\u00c3\u009fe"},
    };
    // Stored once for all cases: the ring keeps bytes, and the encoding in force at the click
    // decides how they are split into characters.
    append("Gr\u00fc\u00dfe \u6f22\u5b57 \u2713x\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UseTextChoices text({c.encoding});
        g_notes.clear();
        SendMsg(w_, MSG_BUTTON2DOWN, FromInt(col_x(c.col)), FromInt(row_y(0)));
        std::vector<Note> expect{{DN_WORDSTART, 0}};
        for (char32_t ch : c.word)
            expect.emplace_back(DN_WORDCHAR, MsgParam(ch));
        expect.emplace_back(DN_WORDEND, 0);
        EXPECT_EQ(g_notes, expect);
    }
}

// In raw mode a control character takes its caret form's two columns, and a click beyond it
// finds the character shown there.
TEST_F(DisplayWindow, PointAndClickCountsTheCaretFormOfAControl) {
    UseTextChoices text({ENCODING_UTF8, ESCAPES_RAW});
    append("\x07 ab cd\n"); // ^G ab cd: column 4 is the b, byte 4 the blank before cd
    // The caret form fills columns 0 and 1, the blank 2, and "ab" 3 and 4. Taking the column as a
    // byte index would land on the second blank and type "cd".
    SendMsg(w_, MSG_BUTTON2DOWN, FromInt(col_x(4)), FromInt(row_y(0)));
    EXPECT_EQ(g_notes,
              (std::vector<Note>{
                  {DN_WORDSTART, 0}, {DN_WORDCHAR, 'a'}, {DN_WORDCHAR, 'b'}, {DN_WORDEND, 0}}));
}

TEST_F(DisplayWindow, SearchFindsTypedUtf8) {
    UseTextChoices text({ENCODING_UTF8});
    append("Gr\u00fc\u00dfe aus K\u00f6ln\n");
    append("quiet\n");
    append("last\n");
    char pattern[] = "k\u00f6ln";
    EXPECT_TRUE(SendSearch(w_, pattern));
    // Only the ASCII letters change to upper case. The stored line matches because its own o with
    // umlaut is the lower-case one, which is also why the capital one below finds nothing.
    EXPECT_STREQ(pattern, "K\u00f6LN");
    EXPECT_EQ(d_->view.bottom, 0u);
    char other[] = "K\u00d6LN";
    EXPECT_FALSE(SendSearch(w_, other)) << "a letter beyond ASCII as typed";
}

// Held below the window at offset 0 the view cannot move down: each tick enters review
// mode and leaves it again at once.
TEST_F(DisplayWindow, AutoScrollBelowTheWindowAtOffsetZero) {
    lines(100);
    press(row_y(0));
    // Below the bottom edge, where y is negative. The move itself already does one step, which
    // gives the first pair of notes.
    move(-5);
    EXPECT_EQ(g_notes, (std::vector<Note>{{DN_REVIEWCHANGED, 1}, {DN_REVIEWCHANGED, 0}}));
    EXPECT_EQ(d_->marks.lastPointerY, -5);
    SendMsg(w_, MSG_TIMER, TID_AUTOSCROLL);
    drain();
    // The real timer may tick as well while the queue is drained, so the number of pairs is open.
    // What is fixed is that each entry is followed by an exit.
    ASSERT_GE(g_notes.size(), 4u);
    ASSERT_EQ(g_notes.size() % 2, 0u);
    for (size_t i = 0; i < g_notes.size(); ++i)
        EXPECT_EQ(g_notes[i], Note(DN_REVIEWCHANGED, i % 2 ? 0 : 1)) << i;
    release(-5);
    EXPECT_EQ(d_->view.reviewMode, 0u);
    EXPECT_EQ(d_->view.bottom, d_->ring.newest);
    // A pointer below the window counts as being on the lowest row, so the mark stays on the
    // newest line where it began.
    EXPECT_EQ(d_->marks.first, 99u);
    EXPECT_EQ(d_->marks.last, 99u);
}

TEST_F(DisplayWindow, AutoScrollAboveTheWindowMovesBackOneLineATick) {
    lines(100);
    // Row 29 is the highest full row and shows slot 70, which stays the anchor while the view
    // moves.
    press(row_y(29));
    int32_t above = d_->view.clientRect.top + 3;
    move(above);
    EXPECT_EQ(d_->view.reviewOffset, 1u);
    // One step back puts slot 69 on the highest row, 30 behind the newest line, and the mark grows
    // to it.
    EXPECT_EQ(d_->marks.first, SlotMinus(d_->ring.newest, 30));
    SendMsg(w_, MSG_TIMER, TID_AUTOSCROLL);
    drain();
    // At least 2, as the timer itself may add ticks to the one sent here. The offset is therefore
    // read again after the release and the expected mark computed from it.
    EXPECT_GE(d_->view.reviewOffset, 2u);
    release(above);
    uint32_t offset = d_->view.reviewOffset;
    EXPECT_EQ(d_->marks.last, SlotMinus(d_->ring.newest, 29));
    EXPECT_EQ(d_->marks.first, SlotMinus(d_->ring.newest, offset + 29));
    SendMsg(w_, MSG_TIMER, TID_AUTOSCROLL);
    drain();
    EXPECT_EQ(d_->view.reviewOffset, offset) << "after the release a tick moves nothing";
}

// Whatever bytes arrive, and however long a line grows, the window keeps working.
TEST_F(DisplayWindow, RandomBytesAndAMegabyteLine) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(99);
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        for (size_t n = rng() % 120; n > 0; --n)
            text += char(1 + rng() % 255);
        append(text);
    }
    std::string piece(1000, 'm');
    // A million bytes without a line feed all go to one line, which continues the last random text
    // if that was left open.
    for (int i = 0; i < 1000; ++i)
        append(piece);
    append("\n");
    append("after\n");
    EXPECT_EQ(std::string(d_->ring.line(d_->ring.newest)), "after\n");
    // What does not fit in the slot is dropped, and one byte is kept for the closing zero. The
    // line feed that follows still ends the line, so "after" gets its own.
    EXPECT_EQ(std::strlen(d_->ring.line(SlotBefore(d_->ring.newest))), kLineBytes - 1);
    mark_rows(1, 0);
    // The copy succeeds although nothing fits: it stops at the first line that would pass the
    // limit and does not go on to shorter ones.
    EXPECT_TRUE(SendCopyMarked(w_));
    EXPECT_EQ(ClipboardText(), "") << "the long line does not fit, so it and all after it go";
    mark_rows(0, 0);
    SendCopyMarked(w_);
    EXPECT_EQ(ClipboardText(), "after\r\n");
    // No result is compared here. The click on the overlong line and the full repaint after it
    // have to complete with the window still serving messages.
    SendMsg(w_, MSG_BUTTON2DOWN, FromInt(col_x(3)), FromInt(row_y(1)));
    InvalidateRect(w_, nullptr);
    drain();
    ProcessEvents(50);
}

} // namespace
