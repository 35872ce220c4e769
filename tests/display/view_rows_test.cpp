// The view in rows when long lines wrap: the rows each line takes at the window's width, the
// review keys, the scroll bar and the frames' scrolling counted in rows, marks and clicks that
// map a row and a point to a line and a byte, and a resize that rewraps.
#include "display_fixture.h"

#include "display/display_bar.h"
#include "display/marking.h"
#include "display/review.h"
#include "display/scroll_view.h"
#include "display/view_moves.h"
#include "display/view_rows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The test font's cells are 6 pixels and the text begins 2 pixels in: 62 pixels hold 10.
constexpr int32_t kTenColumns = 62;

std::string Letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char('a' + i % 26);
    return s;
}

TEST(ViewRows, ALineTakesTheRowsItsCellsNeed) {
    struct Case {
        const char *name;
        std::string line;
        uint32_t rows;
    };
    const std::string wide = "\xE4\xB8\xAD"; // two cells
    const Case cases[] = {
        {"empty", "", 1},
        {"a row's width", Letters(10), 1},
        {"one more", Letters(11), 2},
        {"two and a half rows", Letters(25), 3},
        {"six wide characters", wide + wide + wide + wide + wide + wide, 2},
        {"a wide character moved on", Letters(9) + wide, 2},
        {"marks take no cell", "e\xCC\x81" + Letters(9), 1},
    };
    DataPtr d = MakeDisplayWith(kTextDefaults, 10, kTenColumns);
    ASSERT_EQ(d->view.columns, 10u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppendPiece(d.get(), c.line + "\n");
        EXPECT_EQ(RowsOfSlot(d->view, d->ring.newest), c.rows);
    }
    // Cut at the edge, every line is a row.
    DataPtr cut = MakeDisplayWith(kLinesAsBytes, 10, kTenColumns);
    AppendPiece(cut.get(), Letters(25) + "\n");
    EXPECT_EQ(RowsOfSlot(cut->view, cut->ring.newest), 1u);
}

// Five lines of three rows each in a window of four rows.
DataPtr FifteenRows() {
    DataPtr d = MakeDisplayWith(kTextDefaults, 4, kTenColumns);
    for (int i = 0; i < 5; ++i)
        AppendPiece(d.get(), std::to_string(i) + Letters(24) + "\n");
    // The first line joined the empty one; the newest is the fifth, complete.
    return d;
}

TEST(ViewRows, TheReviewKeysAndTheScrollBarCountRows) {
    DataPtr d = FifteenRows();
    EXPECT_EQ(RingRows(d->view, d->ring), 15u);
    EXPECT_EQ(d->view.bottomRow, 2u) << "the newest line's last row is lowest";
    EXPECT_EQ(ScrollBarFor(d->view, d->ring), (ScrollBarState{11, 4, 11}));

    ReviewPageUp(d.get());
    EXPECT_EQ(ViewAge(d->view, d->ring), 4u);
    EXPECT_EQ(d->view.bottom, SlotBefore(d->ring.newest));
    EXPECT_EQ(d->view.bottomRow, 1u);
    EXPECT_EQ(d->view.reviewOffset, 4u);
    EXPECT_EQ(ScrollBarFor(d->view, d->ring).position, 7);

    ReviewLineUp(d.get());
    EXPECT_EQ(ViewAge(d->view, d->ring), 5u);
    EXPECT_EQ(d->view.bottomRow, 0u);
    ReviewPageUp(d.get());
    ReviewPageUp(d.get());
    EXPECT_EQ(ViewAge(d->view, d->ring), 11u) << "the oldest line's first row on the top row";
    EXPECT_EQ(RowsAbove(d->view, d->ring), 0u);
    ReviewLineUp(d.get());
    EXPECT_EQ(ViewAge(d->view, d->ring), 11u) << "no further";

    ScrollBarMoved(d.get(), 9);
    EXPECT_EQ(ViewAge(d->view, d->ring), 2u);
    EXPECT_EQ(d->view.reviewMode, 1u);
    ReviewPageDown(d.get());
    EXPECT_EQ(d->view.reviewMode, 0u) << "back at the newest line";
    EXPECT_EQ(ViewAge(d->view, d->ring), 0u);
}

// The newest line wrapping onto a new row moves the view up by that row, as a new line does;
// in review mode nothing moves.
TEST(ViewRows, TheNewestLineGrowingPastTheEdgeTakesANewRow) {
    DataPtr d = MakeDisplayWith(kTextDefaults, 4, kTenColumns);
    ViewMove m;
    AppendPiece(d.get(), Letters(8), &m);
    EXPECT_EQ(m.rowsUp, 0u);
    AppendPiece(d.get(), "ab", &m);
    EXPECT_EQ(m.rowsUp, 0u) << "ten cells are one row";
    AppendPiece(d.get(), "c", &m);
    EXPECT_EQ(m.rowsUp, 1u) << "the eleventh begins a row";
    EXPECT_EQ(d->view.bottomRow, 1u);
    AppendPiece(d.get(), "\b", &m);
    EXPECT_TRUE(m.whole) << "a row lost moves the view down: painted afresh";
    EXPECT_EQ(d->view.bottomRow, 0u);

    SetReview(d.get(), true);
    const LineRow at = BottomOf(d->view);
    AppendPiece(d.get(), Letters(30), &m);
    EXPECT_EQ(m.rowsUp, 0u);
    EXPECT_EQ(BottomOf(d->view), at) << "in review mode nothing moves";
}

// A press on any row of a wrapped line marks the whole line, and a drag over its rows keeps it
// one line; a click maps the point through the wrap to the line's byte.
TEST(ViewRows, MarksAndClicksMapRowsToLines) {
    DataPtr d = FifteenRows();
    const uint32_t newest = d->ring.newest;
    EXPECT_EQ(SlotAtY(d->view, 5), newest);
    EXPECT_EQ(SlotAtY(d->view, 25), newest) << "the line's first row";
    EXPECT_EQ(SlotAtY(d->view, 35), SlotBefore(newest)) << "the line above's last row";
    EXPECT_EQ(LineRowAtY(d->view, 15), (LineRow{newest, 1}));

    struct Click {
        int32_t x, y;
        size_t byte;
    };
    // Columns are (x - 2) / 6; rows are 10 pixels from the bottom.
    // Right of the line's last cell the columns go on past its end.
    const Click clicks[] = {{2, 25, 0},  {8, 25, 1},  {0, 25, 0}, {20, 15, 13},
                            {26, 5, 24}, {32, 5, 25}, {59, 5, 29}};
    for (const Click &c : clicks) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        uint32_t slot = 0;
        size_t byte = 0;
        ASSERT_TRUE(PointToLineByte(d->view, c.x, c.y, &slot, &byte));
        EXPECT_EQ(slot, newest);
        EXPECT_EQ(byte, c.byte);
    }

    BeginDrag(&d->marks, SlotAtY(d->view, 15));
    ExtendMark(&d->marks, d->ring, SlotAtY(d->view, 25));
    EXPECT_EQ(MarkedSlots(d->marks), 1u) << "three rows, one line";
    ExtendMark(&d->marks, d->ring, SlotAtY(d->view, 35));
    EXPECT_EQ(MarkedSlots(d->marks), 2u);
}

// A narrower window gives the lines more rows; a reviewed view keeps the text of its lowest
// row there, and one that follows the newest line follows its new last row.
TEST(ViewRows, AResizeRewraps) {
    DataPtr d = FifteenRows();
    ResizeDisplay(d.get(), Rect{0, 0, 2 + 5 * 6, 45});
    EXPECT_EQ(d->view.columns, 5u);
    EXPECT_EQ(RingRows(d->view, d->ring), 25u);
    EXPECT_EQ(d->view.bottomRow, 4u);

    ReviewPageUp(d.get());
    ReviewLineUp(d.get()); // the lowest row shows bytes 20 to 24 of the fourth line
    ASSERT_EQ(BottomOf(d->view), (LineRow{SlotBefore(d->ring.newest), 4}));
    ResizeDisplay(d.get(), Rect{0, 0, kTenColumns, 45});
    EXPECT_EQ(BottomOf(d->view), (LineRow{SlotBefore(d->ring.newest), 2}))
        << "byte 20 is on the third row of ten";
    EXPECT_EQ(d->view.reviewMode, 1u);
    EXPECT_EQ(d->view.reviewOffset, ViewAge(d->view, d->ring));
}

// Cut at the edge, a click counts the columns the view is moved sideways by.
TEST(ViewRows, LinesCutAtTheEdgeAreClickedWhereTheViewIsMoved) {
    DataPtr d = MakeDisplayWith(kLinesAsBytes, 4, kTenColumns);
    AppendPiece(d.get(), Letters(40) + "\n");
    uint32_t slot = 0;
    size_t byte = 0;
    ASSERT_TRUE(PointToLineByte(d->view, 20, 5, &slot, &byte));
    EXPECT_EQ(byte, 3u);
    d->view.sideways = 12;
    ASSERT_TRUE(PointToLineByte(d->view, 20, 5, &slot, &byte));
    EXPECT_EQ(byte, 15u);
    EXPECT_FALSE(PointToLineByte(d->view, 20, 15, &slot, &byte)) << "a row without a line";
}

} // namespace
