// Where the help window opens, for screens of every size and place and a frame anywhere on
// them: always wholly inside the free area of the frame's screen.
#include "platform/ui/desktop.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// One string holds all four numbers, for example "650,200 600x700", so a failed comparison prints
// both rectangles whole.
std::string Shown(const DesktopRect &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

TEST(HelpPlacement, WhollyOnTheFramesScreenAndCentredWhereThereIsRoom) {
    struct Case {
        const char *what;
        // All three share one layout, x, y, width, height, with y growing downwards. Only the size
        // of `want` matters here: its position is 0,0 in each row.
        DesktopRect free, frame, want;
        // Added around the wanted size: {1, 20, 1, 1} turns 600x700 into 602x721.
        FrameWidths widths;
        DesktopRect expected; // with the window manager's frame
    };
    // In the corner row, centring would give x = 1500 + 420/2 - 602/2 = 1409. That runs past 1920,
    // so the window is pulled back to 1920 - 602 = 1318, and likewise to 1080 - 721 = 359
    // vertically.
    const Case cases[] = {
        {"room all round: centred over the frame",
         {0, 0, 1920, 1080},
         {600, 300, 700, 500},
         {0, 0, 600, 700},
         {},
         {650, 200, 600, 700}},
        {"frame in the lower right corner: against the edges",
         {0, 0, 1920, 1080},
         {1500, 800, 420, 280},
         {0, 0, 600, 700},
         {1, 20, 1, 1},
         {1318, 359, 602, 721}},
        {"a small second screen under a panel: as much as it holds",
         {1920, 30, 640, 450},
         {2000, 100, 400, 300},
         {0, 0, 600, 700},
         {1, 20, 1, 1},
         {1920, 30, 602, 450}},
        {"frame partly off the left edge",
         {0, 0, 1280, 800},
         {-300, 100, 400, 300},
         {0, 0, 600, 500},
         {},
         {0, 0, 600, 500}},
        {"a screen left of the primary one",
         {-1280, 0, 1280, 1024},
         {-1000, 200, 600, 400},
         {0, 0, 600, 700},
         {},
         {-1000, 50, 600, 700}},
        {"wanting more than the screen in both directions",
         {0, 0, 800, 600},
         {100, 100, 200, 200},
         {0, 0, 1000, 900},
         {4, 30, 4, 4},
         {0, 0, 800, 600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DesktopRect got = PlaceHelpWindow(c.frame, c.free, c.want, c.widths);
        EXPECT_EQ(Shown(got), Shown(c.expected));
        // These bounds are checked apart from the table, so a mistaken expected row can't let a
        // window off the screen. Touching an edge is allowed: 1318 + 602 is exactly 1920.
        EXPECT_GE(got.x, c.free.x);
        EXPECT_GE(got.y, c.free.y);
        EXPECT_LE(got.x + got.width, c.free.x + c.free.width);
        EXPECT_LE(got.y + got.height, c.free.y + c.free.height);
    }
}

} // namespace
