// Review mode's paging arithmetic on a display without a window.
#include "display_fixture.h"

#include "display/review.h"
#include "platform/ui/keys.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Step {
    uint32_t key;
    uint32_t offset; // reviewOffset after the key
    bool review;     // review mode after the key
};

struct PageCase {
    const char *name;
    int lines;
    uint32_t rows;
    std::vector<Step> steps;
};

TEST(Review, PagingArithmetic) {
    const PageCase cases[] = {
        {"100 lines, 30 rows: back 30, then 30 more",
         100,
         30,
         {{VK_PAGEUP, 30, true},
          {VK_PAGEUP, 60, true},
          {VK_PAGEUP, 70, true},
          {VK_PAGEUP, 70, true}}},
        {"50 lines: the first PgUp puts the oldest line on the top row",
         50,
         30,
         {{VK_PAGEUP, 20, true}, {VK_PAGEUP, 20, true}}},
        {"fewer lines than rows: PgUp only enters review mode", 10, 30, {{VK_PAGEUP, 0, true}}},
        {"PgDn from 10 returns to the newest line and leaves",
         100,
         30,
         {{VK_PAGEUP, 30, true}, {VK_DOWN, 29, true}, {VK_PAGEDOWN, 0, false}}},
        {"PgDn pages by whole windows",
         100,
         30,
         {{VK_PAGEUP, 30, true},
          {VK_PAGEUP, 60, true},
          {VK_PAGEDOWN, 30, true},
          {VK_PAGEDOWN, 0, false}}},
        {"Up and Down do nothing outside review mode",
         100,
         30,
         {{VK_UP, 0, false}, {VK_DOWN, 0, false}}},
        {"Up stops with the oldest line on the top row",
         32,
         30,
         {{VK_PAGEUP, 2, true}, {VK_UP, 2, true}, {VK_DOWN, 1, true}, {VK_UP, 2, true}}},
        {"Down back to offset 0 leaves review mode",
         100,
         30,
         {{VK_PAGEUP, 30, true},
          {VK_PAGEDOWN, 0, false},
          {VK_PAGEUP, 30, true},
          {VK_ESC, 0, false}}},
        {"other keys are ignored", 100, 30, {{VK_PAGEUP, 30, true}, {VK_HOME, 30, true}}},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        DataPtr d = MakeDisplay(c.rows);
        AppendLines(d.get(), c.lines);
        ASSERT_EQ(d->view.visibleRows, c.rows);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            ReviewKey(d.get(), c.steps[i].key);
            EXPECT_EQ(d->view.reviewOffset, c.steps[i].offset);
            EXPECT_EQ(d->view.reviewMode, c.steps[i].review ? 1u : 0u);
            EXPECT_EQ(d->view.bottom, SlotMinus(d->ring.newest, d->view.reviewOffset));
        }
    }
}

TEST(Review, PgDnFromAnOffsetOfTen) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 100);
    SetReview(d.get(), true);
    d->view.reviewOffset = 10;
    d->view.bottom = SlotMinus(d->ring.newest, 10);
    ReviewPageDown(d.get());
    EXPECT_EQ(d->view.reviewOffset, 0u);
    EXPECT_EQ(d->view.bottom, d->ring.newest);
    EXPECT_EQ(d->view.reviewMode, 0u);
}

TEST(Review, DownAtOffsetZeroLeavesReviewMode) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 100);
    ASSERT_TRUE(SetReview(d.get(), true));
    ReviewLineDown(d.get());
    EXPECT_EQ(d->view.reviewMode, 0u);
    EXPECT_EQ(d->view.bottom, d->ring.newest);
}

TEST(Review, SetReviewChangesStateOnlyOnce) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 100);
    EXPECT_FALSE(SetReview(d.get(), false));
    EXPECT_TRUE(SetReview(d.get(), true));
    EXPECT_FALSE(SetReview(d.get(), true));
    ReviewPageUp(d.get());
    AppendLines(d.get(), 5, "new");
    EXPECT_EQ(d->view.reviewOffset, 30u);
    EXPECT_NE(d->view.bottom, d->ring.newest);
    EXPECT_TRUE(SetReview(d.get(), false));
    EXPECT_EQ(d->view.bottom, d->ring.newest) << "leaving jumps to the newest line";
    EXPECT_EQ(d->view.reviewOffset, 0u);
}

TEST(Review, PagingAcrossTheWrap) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), kRingSlots + 10); // newest in slot 9
    ASSERT_EQ(d->ring.newest, 9u);
    ReviewPageUp(d.get());
    EXPECT_EQ(d->view.bottom, kRingSlots - 21);
    ReviewPageDown(d.get());
    EXPECT_EQ(d->view.bottom, 9u);
    EXPECT_EQ(d->view.reviewMode, 0u);
}

// A view in review mode keeps its lines while the ring holds them; once the ring overwrites
// the oldest line it shows, the view moves so that its top row holds the oldest line, and a
// flood then carries it along a line at a time. What it shows is always what the ring holds.
TEST(Review, TheViewFollowsTheOldestLineOnceItsLinesAreOverwritten) {
    struct Case {
        const char *name;
        uint32_t arriving;
        bool moved;
    };
    const Case cases[] = {
        // 100 lines, the view 30 back on 30 rows: its top row is the line 59 lines back, in
        // slot 40, which the ring overwrites with the (kRingSlots - 59)th line to arrive.
        {"the ring wrapped up to just below the view's top row", kRingSlots - 60, false},
        {"the view's top row overwritten", kRingSlots - 59, true},
        {"a flood of three rings", 3 * kRingSlots, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataPtr d = MakeDisplay(30);
        AppendLines(d.get(), 100);
        ReviewPageUp(d.get()); // 30 back: the view's top row holds the line 59 lines back
        const uint32_t bottom = d->view.bottom;
        const std::string reviewed = Slot(d.get(), bottom);
        AppendLines(d.get(), int(c.arriving), "flood");
        EXPECT_EQ(d->view.reviewMode, 1u);
        if (!c.moved) {
            EXPECT_EQ(d->view.bottom, bottom);
            EXPECT_EQ(Slot(d.get(), d->view.bottom), reviewed);
            EXPECT_EQ(d->view.reviewOffset, 30u) << "lines arriving in review mode are not counted";
            continue;
        }
        const uint32_t oldest = SlotAfter(d->ring.newest);
        EXPECT_EQ(d->view.bottom, SlotPlus(oldest, 29)) << "the top row holds the oldest line";
        EXPECT_EQ(d->view.reviewOffset, d->ring.age(d->view.bottom));
        EXPECT_EQ(d->ring.lineCount - d->ring.age(d->view.bottom), 30u) << "rows it fills";
    }
}

// Paging back after lines arrived in review mode goes as far as the oldest line and no
// further: in a full ring the slots beyond it hold the newest lines.
TEST(Review, PagingBackAfterArrivalsStopsAtTheOldestLine) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), kRingSlots);
    ReviewPageUp(d.get());
    AppendLines(d.get(), 5000, "later");
    for (int i = 0; i < 400; ++i)
        ReviewPageUp(d.get());
    EXPECT_EQ(SlotMinus(d->view.bottom, 29), SlotAfter(d->ring.newest))
        << "the oldest line is on the top row";
    for (int i = 0; i < 10; ++i)
        ReviewLineUp(d.get());
    EXPECT_EQ(SlotMinus(d->view.bottom, 29), SlotAfter(d->ring.newest));
}

TEST(Review, ZeroVisibleRows) {
    DataPtr d = MakeDisplay(0);
    AppendLines(d.get(), 10);
    ASSERT_EQ(d->view.visibleRows, 0u);
    ReviewPageUp(d.get());
    EXPECT_EQ(d->view.reviewMode, 1u);
    EXPECT_EQ(d->view.reviewOffset, 0u) << "a window of no rows pages by nothing";
    ReviewLineUp(d.get());
    EXPECT_EQ(d->view.reviewOffset, 1u);
}

} // namespace
