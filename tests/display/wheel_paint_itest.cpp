// The wheel, the scroll bar and the found line's highlight on a real display window
// (offscreen): real wheel, key, click and scroll-bar events, and the incrementally painted
// window compared pixel for pixel with a whole repaint as the highlight comes and goes and
// as the wheel and the bar scroll.
#include "display_fixture.h"
#include "display_window_fixture.h"

#include "core/display_messages.h"
#include "display/display_window.h"
#include "display/found_line.h"
#include "platform/testing/test_input.h"
#include "platform/testing/test_pixels.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll_bar.h"
#include "resources/dialog_ids.h"
#include "settings/user_profile.h"
#include "tests/support/recording_window.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using namespace testkit;

// Drives a live display window with simulated input and checks both its state and its pixels.
// SetUp sizes the window to twenty full rows and a partial one and appends 100 lines, so ages and
// thumb positions can be worked out by hand. The tests send or simulate an event, read the view
// through d_, then call compare, which waits in settle before it sets the screen against a whole
// repaint. State is often checked before compare, since the events change it ahead of any
// painting.
class WheelPaint : public DisplayWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        // Fatal, since the height, the bar's width and the later tests all build on a display that
        // has its bar.
        ASSERT_NE(d_->bar.window, 0u) << "the display makes its scroll bar";
        // Twenty rows and a part of one, the bar beside them.
        height_ = 20 * h_ + h_ / 2;
        ASSERT_TRUE(SendPlace(w_, Rect{0, 0, 600, height_}));
        // The view takes its new size while events are served, so the appends wait until both the
        // height and the row count have arrived.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return d_->view.clientRect.top == height_ && d_->view.visibleRows == 20; },
            30000));
        EXPECT_EQ(d_->view.clientRect.right, 600 - ScrollBarWidth())
            << "the bar is beside the text";
        EXPECT_TRUE(WindowVisible(d_->bar.window));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(SendAppendText(
                w_, HeapText((i % 10 == 5 ? "ERROR at " : "line ") + std::to_string(i) + "\n")));
        settle();
    }

    // Every posted message is served, the appends' frame flushed and everything painted.
    void settle() {
        // Serving events comes first: with appends still queued the timer flag could be 0 simply
        // because they had not been handled yet. The last round lets the paints that the flush
        // asked for take place.
        ProcessEvents(20);
        ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.repaintTimerOn == 0; }, 30000));
        ProcessEvents(40);
    }

    // The screen against a whole repaint of the same state.
    void compare(const char *when) {
        SCOPED_TRACE(when);
        settle();
        WindowPixels shown, full;
        // The screen is read before the whole repaint is asked for, so that it still shows what
        // the incremental painting left.
        ASSERT_TRUE(ShownPixels(w_, &shown));
        ASSERT_TRUE(RepaintedPixels(w_, &full));
        ASSERT_EQ(shown.width, full.width);
        ASSERT_EQ(shown.height, full.height);
        for (int32_t y = 0; y < shown.height; ++y)
            for (int32_t x = 0; x < shown.width; ++x)
                if (shown.at(x, y) != full.at(x, y)) {
                    // Pixel rows count from the top but text rows from the bottom. With rows 10
                    // pixels high and a height of 205, y = 204 is in row 0 and y = 0 in row 20,
                    // the partial one.
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") of row "
                                  << (shown.height - 1 - y) / h_ << " differs from a whole repaint";
                    // One differing pixel is enough; going on would report thousands for a single
                    // misplaced row.
                    return;
                }
    }

    // The colour the screen shows right of the text on a row (0 the lowest).
    uint32_t row_background(int32_t row) {
        WindowPixels shown;
        // Not an ASSERT, because those can only be used in functions that return void; the check
        // for an empty picture below keeps the lookup within bounds instead.
        EXPECT_TRUE(ShownPixels(w_, &shown));
        if (shown.rgb.empty())
            return 0;
        // Samples the middle of the row's height, three pixels in from the right edge, where these
        // short lines leave only background.
        return shown.at(shown.width - 3, shown.height - 1 - (row * h_ + h_ / 2));
    }

    bool search(const char *text) {
        // The search upper-cases its text in place, so a literal cannot be passed on directly. The
        // text has to fit in 63 characters and its terminator.
        char pattern[64];
        std::strcpy(pattern, text);
        return SendSearch(w_, pattern);
    }

    // Lines between the newest and the one on the lowest row; 0 when the view is at the newest.
    uint32_t age() const { return d_->ring.age(d_->view.bottom); }

    int32_t height_ = 0;
};

// The display places itself and its bar in the area the client gives it: the bar along the
// right edge, or no bar where the area is too narrow for both.
TEST_F(WheelPaint, TheDisplayPlacesItselfAndItsBarInTheAreaItIsGiven) {
    const Window bar = d_->bar.window;
    const int32_t barWidth = ScrollBarWidth();
    ASSERT_GT(barWidth, 0);
    struct Case {
        const char *name;
        Rect area;
        bool withBar;
    };
    // The bar appears only when the area is wider than two bars. At 2 * barWidth + 1 the text
    // keeps barWidth + 1 pixels; one pixel less and the bar goes, leaving the text the whole
    // width. The last case shows that it comes back.
    const Case cases[] = {
        {"wide enough for both", Rect{10, 20, 510, 320}, true},
        {"just wide enough", Rect{0, 0, 2 * barWidth + 1, 300}, true},
        {"too narrow for both", Rect{0, 0, 2 * barWidth, 300}, false},
        {"wide again", Rect{0, 0, 600, height_}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A Rect is left, bottom, right, top, with y growing upwards: the first case is 500 wide
        // and 300 high.
        const int32_t width = c.area.right - c.area.left, height = c.area.top - c.area.bottom;
        const int32_t textWidth = width - (c.withBar ? barWidth : 0);
        ASSERT_TRUE(SendPlace(w_, c.area));
        ASSERT_TRUE(ProcessEventsUntil(
            [&] {
                return d_->view.clientRect.right == textWidth && d_->view.clientRect.top == height;
            },
            30000));
        EXPECT_EQ(WindowRect(w_).right, textWidth);
        EXPECT_EQ(WindowVisible(bar), c.withBar);
        if (c.withBar) {
            // Checked only while the bar is visible; a hidden bar's rectangle is left open.
            EXPECT_EQ(WindowRect(bar).right, barWidth);
            EXPECT_EQ(WindowRect(bar).top, height);
        }
    }
}

TEST_F(WheelPaint, TheWheelScrollsThreeLinesANotchAndPaintsAsAWholeRepaint) {
    compare("at the newest line");
    // 120 is one notch, or three lines; the 240 further down is two notches in one event, taking
    // the age from 3 to 9.
    ASSERT_TRUE(SimulateWheel(w_, 120));
    EXPECT_EQ(d_->view.reviewMode, 1u);
    EXPECT_EQ(age(), 3u);
    compare("a notch up");
    ASSERT_TRUE(SimulateWheel(w_, 240));
    EXPECT_EQ(age(), 9u);
    compare("two notches more in one turn");
    // The scrolls pile up before anything is painted, so the next paint has to account for all
    // nine lines at once.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(SimulateWheel(w_, 120)); // no paint between them
    EXPECT_EQ(age(), 18u);
    compare("three turns without a paint between them");
    ASSERT_TRUE(SimulateWheel(w_, -120));
    EXPECT_EQ(age(), 15u);
    compare("a notch down");
    // Five notches are exactly the 15 lines left, so the last one reaches age 0 and ends review
    // mode.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(SimulateWheel(w_, -120));
    EXPECT_EQ(d_->view.reviewMode, 0u) << "down to the newest line leaves review mode";
    EXPECT_EQ(age(), 0u);
    compare("back at the newest line");
    // Counts the notices posted to the owner: one on entering review mode and one on leaving it,
    // with none for the turns in between.
    EXPECT_EQ(s_host->client().read([](const Record &r) {
        size_t n = 0;
        for (const Posted &p : r.posted)
            n += p.msg == MSG_CONTROL && ControlCode(p.mp1) == DN_REVIEWCHANGED;
        return n;
    }),
              2u)
        << "the owner hears review mode come and go, as with PgUp and PgDn";
}

TEST_F(WheelPaint, TheFoundLineIsHighlightedUntilTheNextKeyOrClick) {
    ASSERT_TRUE(search("error"));
    EXPECT_EQ(d_->found.shown, 1u);
    compare("a line found");
    EXPECT_EQ(row_background(0), COLOR_FOUND) << "the found line is on the lowest row";
    EXPECT_EQ(row_background(1), COLOR_WHITE);

    ASSERT_EQ(age(), 4u) << "ERROR at 95";
    // A notch down takes the age from 4 to 1, which lifts the found line from row 0 to row 3.
    ASSERT_TRUE(SimulateWheel(w_, -120));
    EXPECT_EQ(age(), 1u);
    EXPECT_EQ(d_->found.shown, 1u) << "the wheel is neither a key nor a click";
    compare("the highlight scrolled up three rows");
    EXPECT_EQ(row_background(3), COLOR_FOUND);

    // The key goes to the client window, not the display, to show that the highlight does not
    // depend on where the key arrives.
    ASSERT_TRUE(SimulateKey(s_host->client(), VK_NONE, 'x'));
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->found.shown == 0; }, 10000))
        << "a key anywhere in the program ends it";
    compare("the highlight gone after a key");
    EXPECT_EQ(row_background(3), COLOR_WHITE);

    ASSERT_TRUE(SendSearchNext(w_));
    EXPECT_EQ(d_->found.shown, 1u);
    compare("the next older line found");
    ASSERT_TRUE(SimulateClick(w_));
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->found.shown == 0; }, 10000))
        << "a click ends it";
    compare("the highlight gone after a click (which marked a line)");

    EXPECT_FALSE(search("absent"));
    EXPECT_EQ(d_->found.shown, 0u) << "nothing found, nothing highlighted";
}

TEST_F(WheelPaint, TheScrollBarFollowsThePagesAndDraggingItReviews) {
    // Asks the bar itself, so a view that moved without telling its bar would be noticed.
    auto shown = [&] { return QueryScrollBar(d_->bar.window); };
    // The range is the 100 lines less the 20 visible, and the position is that range less the age.
    EXPECT_EQ(shown(), (ScrollBarState{80, 20, 80})) << "100 lines, 20 rows, at the newest";
    SendMsg(w_, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_PAGEUP, 0));
    EXPECT_EQ(shown().position, 60) << "PgUp moves the thumb a page back";
    compare("a page back");
    ASSERT_TRUE(SimulateWheel(w_, 120));
    EXPECT_EQ(shown().position, 57);

    // Position 10 means an age of 80 - 10 = 70; position 15 below likewise gives 65.
    ASSERT_TRUE(SimulateScrollBarMove(d_->bar.window, 10));
    EXPECT_EQ(age(), 70u) << "dragging moves the view";
    EXPECT_EQ(d_->view.reviewMode, 1u);
    compare("dragged far back");
    ASSERT_TRUE(SimulateScrollBarMove(d_->bar.window, 15));
    EXPECT_EQ(age(), 65u);
    compare("dragged a few lines forward");
    // The view's lowest line is 99 - 65 = 34, so the hit is "ERROR at 25", at age 74 and thumb
    // position 6.
    ASSERT_TRUE(search("error"));
    EXPECT_EQ(shown().position, 80 - int32_t(age())) << "a search moves the thumb too";
    compare("a search from the dragged view");
    ASSERT_TRUE(SimulateScrollBarMove(d_->bar.window, 80));
    EXPECT_EQ(d_->view.reviewMode, 0u) << "the end of the bar is the newest line";
    compare("dragged back to the end");

    // Now 101 lines, so range and position both become 81. The bar is polled because appended text
    // reaches it later, unlike the moves above.
    SendAppendText(w_, HeapText("one more\n"));
    EXPECT_TRUE(ProcessEventsUntil(
        [&] {
            return shown() == ScrollBarState{81, 20, 81};
        },
        5000))
        << "the range grows with the ring, at the next tick";
    // With no text left there is nothing to scroll: range and position drop to 0 and the page
    // stays at 20.
    SendEraseAll(w_);
    EXPECT_EQ(shown(), (ScrollBarState{0, 20, 0}));
}

} // namespace
