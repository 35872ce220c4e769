// Twips geometry of printing: the line step, baselines down the page, page breaks.
#include "output/print_geometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Baselines of `lines` lines, with -1 marking each page break before a line.
std::vector<int32_t> Layout(int32_t pageHeight, int32_t lineStep, int lines) {
    std::vector<int32_t> out;
    PageCursor c = FirstLine(pageHeight, lineStep);
    for (int i = 0; i < lines; ++i) {
        out.push_back(c.y);
        if (NextLine(&c, i + 1 < lines))
            out.push_back(-1);
    }
    return out;
}

int LineStartingPage2(int32_t pageHeight, int32_t lineStep, int lines) {
    std::vector<int32_t> layout = Layout(pageHeight, lineStep, lines);
    int line = 0;
    for (int32_t y : layout) {
        if (y == -1)
            return line + 1;
        ++line;
    }
    return 0;
}

TEST(PrintGeometry, APageOfAHundredStepsTakes98Lines) {
    const int32_t d = PrintLineStep(10);
    EXPECT_EQ(d, 200);
    EXPECT_EQ(LinesPerPage(100 * d, d), 98);
    EXPECT_EQ(LineStartingPage2(100 * d, d, 99), 99) << "line 99 starts page 2";
    EXPECT_EQ(LineStartingPage2(100 * d, d, 98), 0) << "98 lines need no second page";
}

TEST(PrintGeometry, LinesPerPageMatchesTheLayout) {
    struct Case {
        int32_t pageHeight, lineStep, perPage;
    };
    const Case cases[] = {
        {15840, 200, 77}, // US Letter at 10 points
        {15840, 40, 394}, // US Letter at 2 points
        {16838, 240, 68}, // A4 at 12 points
        {600, 200, 1},    // three steps: one line a page
        {500, 200, 1},    // less than three steps still takes one line
        {800, 200, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pageHeight);
        EXPECT_EQ(LinesPerPage(c.pageHeight, c.lineStep), c.perPage);
        EXPECT_EQ(LineStartingPage2(c.pageHeight, c.lineStep, c.perPage + 1), c.perPage + 1);
    }
}

TEST(PrintGeometry, LinesStepDownFromOneStepBelowTheTop) {
    EXPECT_EQ(Layout(1000, 200, 4), (std::vector<int32_t>{800, 600, 400, -1, 800}));
    // The last line never starts an empty page.
    EXPECT_EQ(Layout(1000, 200, 3), (std::vector<int32_t>{800, 600, 400}));
}

TEST(PrintGeometry, TwipsAndDevicePixels) {
    struct Case {
        int32_t twips, dpi, pixels;
    };
    const Case cases[] = {
        {15840, 1200, 13200}, {1440, 72, 72}, {200, 300, 42}, {0, 600, 0}, {-200, 1200, -167},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.twips);
        EXPECT_EQ(DeviceFromTwips(c.twips, c.dpi), c.pixels);
    }
    EXPECT_EQ(TwipsFromDevice(13200, 1200), 15840);
    EXPECT_EQ(TwipsFromDevice(100, 0), 0) << "no resolution, no page";
}

TEST(PrintGeometry, TheFontSizeIsHeldToTheOfferedSizes) {
    // A stored size of 0 would never move a line down.
    EXPECT_EQ(PrintFontPoints(0), 2);
    EXPECT_EQ(PrintFontPoints(-5), 2);
    EXPECT_EQ(PrintFontPoints(10), 10);
    EXPECT_EQ(PrintFontPoints(99), 20);
}

} // namespace
