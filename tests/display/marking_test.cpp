// The mark's extent rules and slot membership, on a display without a window.
#include "display_fixture.h"

#include "display/marks.h"
#include "display/view_rows.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// ExtendMark takes anchor and to in either order; first is expected to be the older of the two
// slots and last the newer.
struct ExtendCase {
    const char *name;
    uint32_t anchor;
    uint32_t to;
    uint32_t first;
    uint32_t last;
};

TEST(Marking, ExtendFromTheAnchor) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 100); // newest in slot 99
    // In the last case slot 99 is the newest, so slot 0 has age 99 and the empty slot 10239 has
    // age 100. It counts as older and becomes first, although its index is larger.
    const ExtendCase cases[] = {
        {"to an older line", 90, 85, 85, 90},
        {"to a newer line", 90, 95, 90, 95},
        {"back to the anchor", 90, 90, 90, 90},
        {"to an empty slot above the oldest line", 0, kRingSlots - 1, kRingSlots - 1, 0},
    };
    for (const ExtendCase &c : cases) {
        SCOPED_TRACE(c.name);
        d->marks.anchor = c.anchor;
        ExtendMark(&d->marks, d->ring, c.to);
        EXPECT_EQ(d->marks.first, c.first);
        EXPECT_EQ(d->marks.last, c.last);
    }
}

TEST(Marking, AgeDecidesAcrossTheWrap) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), kRingSlots + 3); // newest in slot 2
    ASSERT_EQ(d->ring.newest, 2u);
    d->marks.anchor = kRingSlots - 1;
    ExtendMark(&d->marks, d->ring, 2);
    EXPECT_EQ(d->marks.first, kRingSlots - 1) << "slot 10239 is older than slot 2 here";
    EXPECT_EQ(d->marks.last, 2u);
    d->marks.shown = 1;
    EXPECT_EQ(MarkedSlots(d->marks), 4u);
    std::vector<uint32_t> marked;
    for (uint32_t s = 0; s < kRingSlots; ++s)
        if (SlotMarked(d->marks, s))
            marked.push_back(s);
    // The scan goes by index, so the slots come out as 0, 1, 2, 10239. With first above last,
    // membership means from first to the ring's end or from slot 0 to last.
    EXPECT_EQ(marked, (std::vector<uint32_t>{0, 1, 2, kRingSlots - 1}));
}

TEST(Marking, NothingIsMarkedWithoutMarkShown) {
    DataPtr d = MakeDisplay(30);
    AppendLines(d.get(), 10);
    // Both ends belong to the mark: 2 and 5 are in it, 1 and 6 are not.
    d->marks.first = 2;
    d->marks.last = 5;
    EXPECT_FALSE(SlotMarked(d->marks, 3));
    d->marks.shown = 1;
    EXPECT_TRUE(SlotMarked(d->marks, 2));
    EXPECT_TRUE(SlotMarked(d->marks, 5));
    EXPECT_FALSE(SlotMarked(d->marks, 6));
    EXPECT_FALSE(SlotMarked(d->marks, 1));
}

// A mark keeps only lines the ring still holds: as the ring overwrites its oldest lines, the
// mark gives them up from its oldest end, and a mark whose every line is gone is no mark.
TEST(Marking, OverwrittenLinesLeaveTheMark) {
    struct Case {
        const char *name;
        int arriving;
        bool shown;
        uint32_t firstAge; // age of markFirst, when a mark is left
    };
    // The mark starts with ages 9 to 6. After 5000 new lines its oldest has age 5009. After 10232
    // the ages 9 and 8 would pass the limit of 10239, so first moves to the line that had age 7,
    // now 7 + 10232 = 10239.
    const Case cases[] = {
        {"the ring not yet wrapped to the mark", 5000, true, 5000 + 9},
        {"two of its four lines overwritten", kRingSlots - 10 + 2, true, kRingSlots - 1},
        {"every line overwritten", kRingSlots, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataPtr d = MakeDisplay(30);
        AppendLines(d.get(), kRingSlots); // full: newest in slot 10239
        d->marks.shown = 1;
        d->marks.anchor = d->marks.first = SlotMinus(d->ring.newest, 9);
        d->marks.last = SlotMinus(d->ring.newest, 6);
        // The text is copied before the new lines arrive, to show later that last still names the
        // same line.
        const std::string last = Slot(d.get(), d->marks.last);
        AppendLines(d.get(), c.arriving, "new");
        EXPECT_EQ(d->marks.shown, c.shown ? 1u : 0u);
        if (!c.shown)
            continue;
        EXPECT_EQ(d->ring.age(d->marks.first), c.firstAge);
        EXPECT_EQ(Slot(d.get(), d->marks.last), last);
        // The anchor started on the oldest marked line, so it has to move up with first; otherwise
        // a later ExtendMark would start from an overwritten slot.
        EXPECT_EQ(d->marks.anchor, d->marks.first);
        // The end test comes after the check, so last is checked too, and the walk works when the
        // mark passes from slot 10239 to 0.
        for (uint32_t s = d->marks.first;; s = SlotAfter(s)) {
            EXPECT_EQ(Slot(d.get(), s).rfind("line", 0), 0u) << "a new line inside the mark";
            if (s == d->marks.last)
                break;
        }
    }
}

TEST(Marking, RowsCountUpFromTheBottom) {
    DataPtr d = MakeDisplay(30); // rows 10 pixels high
    AppendLines(d.get(), 100);
    struct Case {
        int32_t y;
        uint32_t slot;
    };
    // y = 295 lies in row 29, giving slot 99 - 29 = 70. Below the bottom edge the expected slots
    // follow division that rounds toward zero: -5 still gives row 0, while -15 gives row -1 and so
    // slot 100, one past the newest.
    const Case cases[] = {{0, 99}, {9, 99}, {10, 98}, {295, 70}, {-5, 99}, {-15, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(SlotAtY(d->view, c.y), c.slot);
    }
}

} // namespace
