// Backward search through the ring.
#include "display_fixture.h"

#include "display/search.h"

#include <gtest/gtest.h>
#include <string>

namespace {

DataPtr Numbered() {
    DataPtr d = MakeDisplay(30);
    // slots 0..99; every tenth line holds the word ERROR, others noise
    for (int i = 0; i < 100; ++i)
        Append(d.get(), (i % 10 == 5 ? "ERROR at " : "fine ") + std::to_string(i) + "\n");
    return d;
}

TEST(Search, LowerCasePatternFindsUpperCaseLinesOlderEachTime) {
    DataPtr d = Numbered();
    char pattern[] = "error";
    EXPECT_TRUE(SearchStart(d.get(), pattern));
    EXPECT_STREQ(pattern, "ERROR") << "the caller's text is upper-cased in place";
    EXPECT_EQ(d->view.bottom, 95u);
    EXPECT_EQ(d->view.reviewOffset, 4u);
    EXPECT_EQ(d->view.reviewMode, 1u);
    for (uint32_t expect = 85; expect >= 5 && expect < 100; expect -= 10) {
        ASSERT_TRUE(SearchNext(d.get()));
        EXPECT_EQ(d->view.bottom, expect);
        EXPECT_EQ(d->view.reviewOffset, 99 - expect);
    }
    EXPECT_FALSE(SearchNext(d.get())) << "no wrap to the newest lines";
    EXPECT_EQ(d->view.bottom, 5u) << "the view stays";
    EXPECT_EQ(d->view.reviewOffset, 94u);
}

TEST(Search, TheLowestRowIsNeverExamined) {
    DataPtr d = Numbered();
    char pattern[] = "fine 99";
    EXPECT_FALSE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, 99u);
    EXPECT_EQ(d->view.reviewMode, 0u);
    char older[] = "Fine 98";
    EXPECT_TRUE(SearchStart(d.get(), older));
    EXPECT_EQ(d->view.bottom, 98u);
}

TEST(Search, NextBeforeAnySearchFindsNothing) {
    DataPtr d = Numbered();
    EXPECT_FALSE(SearchNext(d.get()));
    EXPECT_EQ(d->view.reviewMode, 0u);
}

TEST(Search, NotFoundChangesNothing) {
    DataPtr d = Numbered();
    char pattern[] = "absent";
    EXPECT_FALSE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, d->ring.newest);
    EXPECT_EQ(d->view.reviewOffset, 0u);
    EXPECT_EQ(d->view.reviewMode, 0u);
    EXPECT_STREQ(d->search.text.get(), "ABSENT") << "kept for the next search";
}

// Lines that arrive in review mode are not counted by reviewOffset; the search then runs
// into the empty slots above the oldest line and ends there.
TEST(Search, EndsAtAnEmptySlot) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 10);
    d->view.reviewMode = 1;
    AppendLines(d.get(), 40, "later");
    char pattern[] = "NOWHERE";
    EXPECT_FALSE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, 9u);
}

// In a full ring the search reaches the oldest line but never wraps round to the newest.
TEST(Search, FullRingStopsAtTheOldestLine) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), kRingSlots + 5);
    char newest[] = "line10244";
    EXPECT_FALSE(SearchStart(d.get(), newest));
    char oldest[] = "line5\n";
    EXPECT_TRUE(SearchStart(d.get(), oldest));
    EXPECT_EQ(d->view.reviewOffset, kRingSlots - 1);
    EXPECT_EQ(d->view.bottom, SlotAfter(d->ring.newest));
}

TEST(Search, MatchesAnywhereInTheStoredText) {
    DataPtr d = MakeDisplay(30);
    Append(d.get(), "prefix \xe4 mixed CaSe\n");
    Append(d.get(), "last\n");
    char pattern[] = "mixed case";
    EXPECT_TRUE(SearchStart(d.get(), pattern));
    EXPECT_EQ(d->view.bottom, 0u);
}

} // namespace
