// The help window on the offscreen platform: it opens wholly on the screen of the program's
// frame, sized to fit it, wherever the frame stands, and Back and Forward walk the panels.
#include "platform/testing/test_devices.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "tests/support/recording_window.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Shown(const DesktopRect &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

bool Within(const DesktopRect &inner, const DesktopRect &outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

class HelpWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = MakeTestDir();
        ASSERT_FALSE(dir_.empty());
        file_ = dir_ + "/ZELVON.HLP";
        std::ofstream f(file_);
        f << "<html><body>";
        // Panels longer than any screen, so each one is a place of its own in the text.
        for (int panel = 1; panel <= 3; ++panel) {
            f << "<h2><a name=\"panel-" << panel << "\"></a>Panel " << panel << "</h2>";
            for (int line = 0; line < 200; ++line)
                f << "<p>Line " << line << " of panel " << panel << ".</p>";
        }
        f << "</body></html>";
    }
    void TearDown() override { RemoveTestDir(dir_); }

    std::string dir_, file_;
};

TEST_F(HelpWindow, OpensWhollyOnTheFramesScreenWhereverTheFrameStands) {
    ASSERT_TRUE(HelpLoad(file_));
    int32_t screenWidth = 0, screenHeight = 0;
    ScreenSize(&screenWidth, &screenHeight);
    ASSERT_GT(screenWidth, 0);
    struct Case {
        const char *where;
        int32_t x, y; // the frame's placement, from the screen's lower-left corner
    };
    const int32_t w = 300, h = 200;
    const Case cases[] = {
        {"lower right corner", screenWidth - w, 0},
        {"upper left corner", 0, screenHeight - h},
        {"partly off the right edge", screenWidth - w / 2, screenHeight / 3},
    };
    testkit::RecordingFrame frame(w, h);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        ShowFrameAt(frame.frame(), c.x, c.y, w, h);
        ASSERT_TRUE(HelpShowPanel(2));
        HelpWindowView v;
        ASSERT_TRUE(testkit::WaitFor([&] { return InspectHelpWindow(&v) && v.visible; }, 5000));
        EXPECT_TRUE(Within(v.window, v.screen))
            << "window " << Shown(v.window) << " on screen " << Shown(v.screen);
        EXPECT_EQ(Shown(v.screen), Shown(v.frameScreen)) << "on the frame's screen";
        // Sized to fit: as much help text as the screen holds, not a fixed small box.
        EXPECT_GE(v.window.width, std::min(500, v.screen.width));
        EXPECT_GE(v.window.height, std::min(400, v.screen.height));
        EXPECT_EQ(v.anchor, "panel-2");
        HelpCloseWindow();
    }
}

TEST_F(HelpWindow, BackAndForwardWalkThePanelsShown) {
    ASSERT_TRUE(HelpLoad(file_));
    testkit::RecordingFrame frame(300, 200);
    HelpWindowView v;
    ASSERT_TRUE(HelpShowPanel(1));
    ASSERT_TRUE(InspectHelpWindow(&v));
    EXPECT_EQ(v.anchor, "panel-1");
    EXPECT_FALSE(v.backEnabled) << "nothing before the first panel shown";
    EXPECT_FALSE(v.forwardEnabled);

    ASSERT_TRUE(HelpShowPanel(3));
    ASSERT_TRUE(HelpShowPanel(3)); // the same panel again is no new step
    ASSERT_TRUE(InspectHelpWindow(&v));
    EXPECT_EQ(v.anchor, "panel-3");
    EXPECT_TRUE(v.backEnabled);

    struct Step {
        void (*press)();
        const char *anchor;
        bool back, forward;
    };
    const Step steps[] = {
        {HelpBack, "panel-1", false, true},
        {HelpBack, "panel-1", false, true}, // nothing further back
        {HelpForward, "panel-3", true, false},
        {HelpBack, "panel-1", false, true},
    };
    for (const Step &s : steps) {
        s.press();
        ASSERT_TRUE(InspectHelpWindow(&v));
        EXPECT_EQ(v.anchor, s.anchor);
        EXPECT_EQ(v.backEnabled, s.back);
        EXPECT_EQ(v.forwardEnabled, s.forward);
    }
    // A new panel after going back drops what lay ahead.
    ASSERT_TRUE(HelpShowPanel(2));
    ASSERT_TRUE(InspectHelpWindow(&v));
    EXPECT_EQ(v.anchor, "panel-2");
    EXPECT_FALSE(v.forwardEnabled);
    HelpBack();
    ASSERT_TRUE(InspectHelpWindow(&v));
    EXPECT_EQ(v.anchor, "panel-1");
    HelpCloseWindow();
}

} // namespace
