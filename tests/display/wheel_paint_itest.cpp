// The wheel, the scroll bar and the found line's highlight on a real display window
// (offscreen): real wheel, key, click and scroll-bar events, and the incrementally painted
// window compared pixel for pixel with a whole repaint as the highlight comes and goes and
// as the wheel and the bar scroll.
#include "display_fixture.h"
#include "display_window_fixture.h"

#include "core/display_messages.h"
#include "display/display_window.h"
#include "display/found_line.h"
#include "display/scroll_view.h"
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

class WheelPaint : public DisplayWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        ASSERT_NE(d_->scrollBar, 0u) << "the display makes its scroll bar";
        // Twenty rows and a part of one, the bar beside them.
        height_ = 20 * h_ + h_ / 2;
        PlaceDisplay(w_, 0, 0, 600, height_);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return d_->clientRect.top == height_ && d_->visibleRows == 20; }, 30000));
        EXPECT_EQ(d_->clientRect.right, 600 - ScrollBarWidth()) << "the bar is beside the text";
        EXPECT_TRUE(WindowVisible(d_->scrollBar));
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(SendMsg(w_, UM_APPENDTEXT,
                              MsgParam(HeapText((i % 10 == 5 ? "ERROR at " : "line ") +
                                                std::to_string(i) + "\n"))),
                      1u);
        settle();
    }

    // Every posted message is served, the appends' frame flushed and everything painted.
    void settle() {
        ProcessEvents(20);
        ASSERT_TRUE(ProcessEventsUntil([&] { return d_->repaintTimerOn == 0; }, 30000));
        ProcessEvents(40);
    }

    // The screen against a whole repaint of the same state.
    void compare(const char *when) {
        SCOPED_TRACE(when);
        settle();
        WindowPixels shown, full;
        ASSERT_TRUE(ShownPixels(w_, &shown));
        ASSERT_TRUE(RepaintedPixels(w_, &full));
        ASSERT_EQ(shown.width, full.width);
        ASSERT_EQ(shown.height, full.height);
        for (int32_t y = 0; y < shown.height; ++y)
            for (int32_t x = 0; x < shown.width; ++x)
                if (shown.at(x, y) != full.at(x, y)) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") of row "
                                  << (shown.height - 1 - y) / h_ << " differs from a whole repaint";
                    return;
                }
    }

    // The colour the screen shows right of the text on a row (0 the lowest).
    uint32_t row_background(int32_t row) {
        WindowPixels shown;
        EXPECT_TRUE(ShownPixels(w_, &shown));
        if (shown.rgb.empty())
            return 0;
        return shown.at(shown.width - 3, shown.height - 1 - (row * h_ + h_ / 2));
    }

    bool search(const char *text) {
        char pattern[64];
        std::strcpy(pattern, text);
        return SendMsg(w_, UM_SEARCH, reinterpret_cast<MsgParam>(pattern)) != 0;
    }

    uint32_t age() const { return SlotAge(d_, d_->bottom); }

    int32_t height_ = 0;
};

TEST_F(WheelPaint, TheWheelScrollsThreeLinesANotchAndPaintsAsAWholeRepaint) {
    compare("at the newest line");
    ASSERT_TRUE(SimulateWheel(w_, 120));
    EXPECT_EQ(d_->reviewMode, 1u);
    EXPECT_EQ(age(), 3u);
    compare("a notch up");
    ASSERT_TRUE(SimulateWheel(w_, 240));
    EXPECT_EQ(age(), 9u);
    compare("two notches more in one turn");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(SimulateWheel(w_, 120)); // no paint between them
    EXPECT_EQ(age(), 18u);
    compare("three turns without a paint between them");
    ASSERT_TRUE(SimulateWheel(w_, -120));
    EXPECT_EQ(age(), 15u);
    compare("a notch down");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(SimulateWheel(w_, -120));
    EXPECT_EQ(d_->reviewMode, 0u) << "down to the newest line leaves review mode";
    EXPECT_EQ(age(), 0u);
    compare("back at the newest line");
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
    EXPECT_EQ(d_->foundShown, 1u);
    compare("a line found");
    EXPECT_EQ(row_background(0), COLOR_FOUND) << "the found line is on the lowest row";
    EXPECT_EQ(row_background(1), COLOR_WHITE);

    ASSERT_EQ(age(), 4u) << "ERROR at 95";
    ASSERT_TRUE(SimulateWheel(w_, -120));
    EXPECT_EQ(age(), 1u);
    EXPECT_EQ(d_->foundShown, 1u) << "the wheel is neither a key nor a click";
    compare("the highlight scrolled up three rows");
    EXPECT_EQ(row_background(3), COLOR_FOUND);

    ASSERT_TRUE(SimulateKey(s_host->client(), VK_NONE, 'x'));
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->foundShown == 0; }, 10000))
        << "a key anywhere in the program ends it";
    compare("the highlight gone after a key");
    EXPECT_EQ(row_background(3), COLOR_WHITE);

    ASSERT_TRUE(SendMsg(w_, UM_SEARCHNEXT));
    EXPECT_EQ(d_->foundShown, 1u);
    compare("the next older line found");
    ASSERT_TRUE(SimulateClick(w_));
    ASSERT_TRUE(ProcessEventsUntil([&] { return d_->foundShown == 0; }, 10000))
        << "a click ends it";
    compare("the highlight gone after a click (which marked a line)");

    EXPECT_FALSE(search("absent"));
    EXPECT_EQ(d_->foundShown, 0u) << "nothing found, nothing highlighted";
}

TEST_F(WheelPaint, TheScrollBarFollowsThePagesAndDraggingItReviews) {
    auto shown = [&] { return QueryScrollBar(d_->scrollBar); };
    EXPECT_EQ(shown(), (ScrollBarState{80, 20, 80})) << "100 lines, 20 rows, at the newest";
    SendMsg(w_, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_PAGEUP, 0));
    EXPECT_EQ(shown().position, 60) << "PgUp moves the thumb a page back";
    compare("a page back");
    ASSERT_TRUE(SimulateWheel(w_, 120));
    EXPECT_EQ(shown().position, 57);

    ASSERT_TRUE(SimulateScrollBarMove(d_->scrollBar, 10));
    EXPECT_EQ(age(), 70u) << "dragging moves the view";
    EXPECT_EQ(d_->reviewMode, 1u);
    compare("dragged far back");
    ASSERT_TRUE(SimulateScrollBarMove(d_->scrollBar, 15));
    EXPECT_EQ(age(), 65u);
    compare("dragged a few lines forward");
    ASSERT_TRUE(search("error"));
    EXPECT_EQ(shown().position, 80 - int32_t(age())) << "a search moves the thumb too";
    compare("a search from the dragged view");
    ASSERT_TRUE(SimulateScrollBarMove(d_->scrollBar, 80));
    EXPECT_EQ(d_->reviewMode, 0u) << "the end of the bar is the newest line";
    compare("dragged back to the end");

    SendMsg(w_, UM_APPENDTEXT, MsgParam(HeapText("one more\n")));
    EXPECT_TRUE(ProcessEventsUntil(
        [&] {
            return shown() == ScrollBarState{81, 20, 81};
        },
        5000))
        << "the range grows with the ring, at the next tick";
    SendMsg(w_, UM_ERASEALL);
    EXPECT_EQ(shown(), (ScrollBarState{0, 20, 0}));
}

} // namespace
