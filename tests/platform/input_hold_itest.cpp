// Input holds and deferred text paints on real widgets: a held window refuses what is typed
// into its children and hands the keys to its own procedure, without a repaint; a text set
// for the next paint changes at once but is shown only with that paint or after its limit.
#include "platform/testing/test_input.h"
#include "platform/testing/test_pixels.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"
#include "tests/support/recording_window.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace testkit;

constexpr uint32_t kEntryId = 305;

std::string TextOf(Window w) {
    char text[64] = {};
    GetWindowText(w, text, sizeof text);
    return text;
}

class InputHold : public ::testing::Test {
  protected:
    void SetUp() override {
        entry_ = CreateEntryField(frame_.client(), kEntryId, 260);
        ASSERT_NE(entry_, 0u);
        SetWindowRect(entry_, 2, 2, 300, 24);
        // Without the focus the field draws no blinking cursor, so its pixels hold still.
        ProcessEvents(50);
    }
    void TearDown() override {
        HoldInput(frame_.client(), false);
        DestroyWindow(entry_);
    }
    bool Shown(WindowPixels *px) {
        ProcessEvents(30);
        return ShownPixels(entry_, px);
    }
    size_t Keys() { return frame_.client().count(MSG_KEY); }

    RecordingFrame frame_{400, 200};
    Window entry_ = 0;
};

} // namespace

TEST_F(InputHold, AHeldWindowsChildTakesNoKeysAndLooksTheSame) {
    ASSERT_TRUE(SimulateKey(entry_, VK_NONE, 'a'));
    ASSERT_EQ(TextOf(entry_), "a");
    const size_t before = Keys();
    WindowPixels idle, held;
    ASSERT_TRUE(Shown(&idle));

    HoldInput(frame_.client(), true);
    EXPECT_TRUE(InputHeld(frame_.client()));
    EXPECT_TRUE(IsWindowEnabled(frame_.client())) << "a hold is no disabling";
    EXPECT_TRUE(IsWindowEnabled(entry_));
    ASSERT_TRUE(Shown(&held));
    EXPECT_EQ(held.rgb, idle.rgb) << "holding repaints nothing";

    ASSERT_TRUE(SimulateKey(entry_, VK_NONE, 'b'));
    ASSERT_TRUE(SimulateKey(entry_, VK_BACKSPACE, 0));
    EXPECT_EQ(TextOf(entry_), "a") << "the keys did not reach the field";
    // Each press and release went to the held window's own procedure instead.
    EXPECT_EQ(Keys(), before + 4);
    EXPECT_NE(frame_.client().last(MSG_KEY).mp1 & KF_KEYUP, 0u);

    HoldInput(frame_.client(), false);
    EXPECT_FALSE(InputHeld(frame_.client()));
    ASSERT_TRUE(SimulateKey(entry_, VK_NONE, 'c'));
    EXPECT_EQ(TextOf(entry_), "ac");
    EXPECT_EQ(Keys(), before + 4);
}

TEST_F(InputHold, TextForTheNextPaintChangesAtOnceAndIsShownWithThatPaint) {
    WindowPixels empty, typed, now;
    ASSERT_TRUE(Shown(&empty));
    ASSERT_TRUE(SimulateKey(entry_, VK_NONE, 'w'));
    ASSERT_TRUE(Shown(&typed));
    ASSERT_NE(typed.rgb, empty.rgb);

    struct Case {
        const char *what;
        bool byUpdate; // a window beside it is painted; otherwise the limit passes
    };
    for (const Case c : {Case{"with the next paint", true}, Case{"at the limit", false}}) {
        SCOPED_TRACE(c.what);
        SetWindowText(entry_, "w");
        ASSERT_TRUE(Shown(&now));
        ASSERT_EQ(now.rgb, typed.rgb);
        SetWindowTextWithNextPaint(entry_, "", 400);
        EXPECT_EQ(TextOf(entry_), "") << "the text changed at once";
        ASSERT_TRUE(Shown(&now));
        EXPECT_EQ(now.rgb, typed.rgb) << "and is not shown yet";
        if (c.byUpdate)
            UpdateWindow(frame_.client());
        EXPECT_TRUE(WaitFor([&] { return ShownPixels(entry_, &now) && now.rgb == empty.rgb; },
                            c.byUpdate ? 300 : 3000));
    }
}
