// The wheel, the scroll bar and the found line's highlight on a display without a window.
#include "display_fixture.h"

#include "display/found_line.h"
#include "display/marked_text.h"
#include "display/marks.h"
#include "display/review.h"
#include "display/scroll_view.h"
#include "display/search.h"
#include "display/view_rows.h"
#include "platform/ui/keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Turn {
    int32_t turn;    // MSG_WHEEL's mp1
    uint32_t offset; // reviewOffset after it
    bool review;     // review mode after it
};

struct WheelCase {
    const char *name;
    int lines;
    uint32_t rows;
    std::vector<Turn> turns;
};

TEST(Wheel, NotchesMoveThreeLinesByTheRulesOfUpAndDown) {
    const WheelCase cases[] = {
        {"a notch up enters review mode and goes back three lines", 100, 30, {{120, 3, true}}},
        {"each notch three more; two notches in one turn six",
         100,
         30,
         {{120, 3, true}, {120, 6, true}, {240, 12, true}}},
        {"a notch down comes three lines forward", 100, 30, {{240, 6, true}, {-120, 3, true}}},
        {"down to the newest line leaves review mode", 100, 30, {{120, 3, true}, {-120, 0, false}}},
        {"down past the newest line leaves review mode there",
         100,
         30,
         {{120, 3, true}, {-240, 0, false}}},
        {"down outside review mode does nothing", 100, 30, {{-120, 0, false}}},
        {"the oldest line stops on the top row", 32, 30, {{120, 2, true}, {120, 2, true}}},
        {"fewer lines than rows: up only enters review mode, as PgUp", 10, 30, {{120, 0, true}}},
        {"parts of a notch add up", 100, 30, {{60, 0, false}, {59, 0, false}, {1, 3, true}}},
        {"a part of a notch the other way starts afresh",
         100,
         30,
         {{240, 6, true}, {60, 6, true}, {-60, 6, true}, {-60, 3, true}}},
        {"a fine wheel's small steps make whole notches",
         100,
         30,
         {{15, 0, false}, {15, 0, false}, {90, 3, true}, {-30, 3, true}, {-90, 0, false}}},
    };
    for (const WheelCase &c : cases) {
        SCOPED_TRACE(c.name);
        DataPtr d = MakeDisplay(c.rows);
        AppendLines(d.get(), c.lines);
        for (size_t i = 0; i < c.turns.size(); ++i) {
            SCOPED_TRACE("turn " + std::to_string(i));
            WheelTurn(d.get(), c.turns[i].turn);
            EXPECT_EQ(d->view.reviewOffset, c.turns[i].offset);
            EXPECT_EQ(d->view.reviewMode, c.turns[i].review ? 1u : 0u);
            EXPECT_EQ(d->view.bottom, SlotMinus(d->ring.newest, d->view.reviewOffset));
        }
    }
}

// The wheel goes exactly where as many Up and Down keys go, from any place in the ring.
TEST(Wheel, MatchesTheKeysFromEveryPlace) {
    for (uint32_t back = 0; back < 75; back += 7) {
        SCOPED_TRACE("from " + std::to_string(back) + " lines back");
        DataPtr wheel = MakeDisplay(30), keys = MakeDisplay(30);
        AppendLines(wheel.get(), 100);
        AppendLines(keys.get(), 100);
        for (DisplayData *d : {wheel.get(), keys.get()}) {
            SetReview(d, back > 0);
            for (uint32_t i = 0; i < back; ++i)
                ReviewLineUp(d);
        }
        for (int32_t notches : {1, -1, 2, -3, 4}) {
            WheelTurn(wheel.get(), notches * kWheelNotch);
            if (notches > 0)
                SetReview(keys.get(), true);
            for (uint32_t i = 0; i < kWheelLines * uint32_t(notches > 0 ? notches : -notches); ++i)
                ReviewKey(keys.get(), notches > 0 ? VK_UP : VK_DOWN);
            EXPECT_EQ(wheel->view.bottom, keys->view.bottom);
            EXPECT_EQ(wheel->view.reviewOffset, keys->view.reviewOffset);
            EXPECT_EQ(wheel->view.reviewMode, keys->view.reviewMode);
        }
    }
}

TEST(ScrollBar, ShowsTheViewsPlaceAndTheWindowsShareOfTheRing) {
    DataPtr d = MakeDisplay(30);
    EXPECT_EQ(ScrollBarFor(d->view, d->ring), (ScrollBarState{0, 30, 0})) << "one empty line";
    AppendLines(d.get(), 100);
    EXPECT_EQ(ScrollBarFor(d->view, d->ring), (ScrollBarState{70, 30, 70})) << "at the newest line";
    ReviewPageUp(d.get());
    EXPECT_EQ(ScrollBarFor(d->view, d->ring).position, 40) << "PgUp moves it back a page";
    ReviewPageUp(d.get());
    ReviewPageUp(d.get());
    EXPECT_EQ(ScrollBarFor(d->view, d->ring).position, 0) << "the oldest line on the top row";
    ReviewPageDown(d.get());
    EXPECT_EQ(ScrollBarFor(d->view, d->ring).position, 30);
    // Lines arriving while reviewing leave the view where it is, and so the thumb: the
    // range grows by as much as the view's distance from the newest line.
    AppendLines(d.get(), 5, "more");
    EXPECT_EQ(ScrollBarFor(d->view, d->ring), (ScrollBarState{75, 30, 30}));
    SetReview(d.get(), false);
    EXPECT_EQ(ScrollBarFor(d->view, d->ring), (ScrollBarState{75, 30, 75}));
}

TEST(ScrollBar, AFullRingKeepsTheRangeAndAViewPastTheOldestLineStaysAtTheTop) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), int(kRingSlots) + 50);
    EXPECT_EQ(ScrollBarFor(d->view, d->ring),
              (ScrollBarState{int32_t(kRingSlots - 30), 30, int32_t(kRingSlots - 30)}));
    ScrollBarMoved(d.get(), 0);
    EXPECT_EQ(ScrollBarFor(d->view, d->ring).position, 0);
    EXPECT_EQ(d->ring.age(d->view.bottom), kRingSlots - 30);
}

struct Drag {
    int32_t position; // where the user puts the thumb
    uint32_t age;     // the view's distance from the newest line then
    bool review;
};

TEST(ScrollBar, DraggingReviewsAndComingBackToTheEndLeavesReviewMode) {
    const std::vector<Drag> drags = {
        {69, 1, true},   // a line back enters review mode
        {60, 10, true},  // further back, line by line
        {0, 70, true},   // the top: the oldest line on the top row
        {-5, 70, true},  // beyond the top is the top
        {65, 5, true},   // most of the way forward in one move
        {69, 1, true},   // a line forward
        {70, 0, false},  // the end: the newest line, review mode off
        {70, 0, false},  // nothing moves there
        {500, 0, false}, // beyond the end is the end
        {35, 35, true},  // a jump of more than a page back
    };
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 100);
    for (size_t i = 0; i < drags.size(); ++i) {
        SCOPED_TRACE("drag " + std::to_string(i) + " to " + std::to_string(drags[i].position));
        ScrollBarMoved(d.get(), drags[i].position);
        EXPECT_EQ(d->ring.age(d->view.bottom), drags[i].age);
        EXPECT_EQ(d->view.reviewOffset, drags[i].age) << "no lines arrived: the offset is the age";
        EXPECT_EQ(d->view.reviewMode, drags[i].review ? 1u : 0u);
        EXPECT_EQ(ScrollBarFor(d->view, d->ring).position,
                  std::min<int32_t>(std::max<int32_t>(drags[i].position, 0), 70));
    }
}

// Review mode's rules hold after the scroll bar moved the view: keys page on from there, a
// search starts from the lowest row it shows, and marking and copying take the lines shown.
TEST(ScrollBar, ReviewModeWorksOnFromWhereTheBarLeftTheView) {
    DataPtr d = MakeDisplay(30);
    for (int i = 0; i < 100; ++i)
        Append(d.get(), (i % 10 == 5 ? "ERROR " : "fine ") + std::to_string(i) + "\n");
    ScrollBarMoved(d.get(), 40); // 30 lines back: line 69 on the lowest row
    ASSERT_EQ(Slot(d.get(), d->view.bottom), "fine 69\n");
    ReviewKey(d.get(), VK_UP);
    EXPECT_EQ(d->view.reviewOffset, 31u);
    char pattern[] = "error";
    ASSERT_TRUE(SearchStart(d.get(), pattern));
    EXPECT_EQ(Slot(d.get(), d->view.bottom), "ERROR 65\n") << "the search starts above the view";
    ScrollBarMoved(d.get(), 30); // 40 back: line 59 lowest
    d->marks.shown = 1;
    d->marks.anchor = d->marks.first = SlotAtY(d->view, 15);
    ExtendMark(&d->marks, d->ring, SlotAtY(d->view, 5));
    std::vector<char> buf(MarkedSize(d->marks, d->ring));
    ASSERT_GT(GetMarked(d->marks, d->ring, {buf.data(), buf.size()}), 0u);
    EXPECT_STREQ(buf.data(), "fine 58\n") << "the mark is on the rows the bar's view shows";
    ReviewKey(d.get(), VK_ESC);
    EXPECT_EQ(d->view.reviewMode, 0u);
    EXPECT_EQ(ScrollBarFor(d->view, d->ring).position, 70);
}

TEST(FoundLine, ASearchMatchHighlightsTheLineItFound) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 50);
    char pattern[] = "line40";
    ASSERT_TRUE(SearchStart(d.get(), pattern));
    EXPECT_TRUE(SlotFound(d->found, d->view.bottom));
    EXPECT_FALSE(SlotFound(d->found, SlotBefore(d->view.bottom)));
    EXPECT_FALSE(SlotFound(d->found, SlotAfter(d->view.bottom)));
    const uint32_t first = d->view.bottom;
    char older[] = "line3";
    ASSERT_TRUE(SearchStart(d.get(), older));
    EXPECT_TRUE(SlotFound(d->found, d->view.bottom)) << "the newer find takes the highlight";
    EXPECT_FALSE(SlotFound(d->found, first));
    char absent[] = "nowhere";
    EXPECT_FALSE(SearchStart(d.get(), absent));
    EXPECT_TRUE(SlotFound(d->found, d->view.bottom)) << "a failed search leaves it as it was";
}

TEST(FoundLine, TheNextInputEndsItButAWatchOfAnEarlierFindDoesNot) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 50);
    char pattern[] = "line4";
    ASSERT_TRUE(SearchStart(d.get(), pattern));
    const MsgParam earlier = d->found.token;
    ASSERT_TRUE(SearchNext(d.get()));
    FoundInputSeen(d.get(), earlier);
    EXPECT_EQ(d->found.shown, 1u) << "a key seen before this find was made";
    FoundInputSeen(d.get(), d->found.token);
    EXPECT_EQ(d->found.shown, 0u);
    EXPECT_FALSE(SlotFound(d->found, d->view.bottom));
}

struct RingChange {
    const char *name;
    bool older; // an older line found, else the unfinished newest one
    std::vector<std::string> texts;
    bool erase;
    bool stays;
};

// The window checks the found line after every message; so does this test after every text.
TEST(FoundLine, GoesWithItsLineAndStaysWhileItIsContinued) {
    std::vector<std::string> flood;
    for (uint32_t i = 0; i < kRingSlots; ++i)
        flood.push_back("flood " + std::to_string(i) + "\n");
    const RingChange changes[] = {
        {"lines below an older line", true, {"a\n", "b\n", "c"}, false, true},
        {"the newest line continued, completed, lines below",
         false,
         {"x", "y\n", "a\n"},
         false,
         true},
        {"the ring erased", true, {}, true, false},
        {"the ring erased under the newest line", false, {}, true, false},
        {"the ring overwrites the slot", true, flood, false, false},
    };
    for (const RingChange &c : changes) {
        SCOPED_TRACE(c.name);
        DataPtr d = MakeDisplay(30);
        AppendLines(d.get(), 50);
        Append(d.get(), "prompt> wanted");
        ShowFoundLine(d.get(), c.older ? SlotMinus(d->ring.newest, 10) : d->ring.newest);
        const uint32_t slot = d->found.slot;
        for (const std::string &t : c.texts) {
            Append(d.get(), t);
            CheckFoundLine(d.get());
        }
        if (c.erase) {
            EraseDisplay(d.get());
            CheckFoundLine(d.get());
        }
        EXPECT_EQ(d->found.shown, c.stays ? 1u : 0u);
        EXPECT_EQ(SlotFound(d->found, slot), c.stays);
    }
}

} // namespace
