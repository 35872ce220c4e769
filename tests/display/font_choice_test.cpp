// The display font's three passes, on font lists made for the test.
#include "display_fixture.h"

#include "display/font_choice.h"
#include "platform/ui/desktop.h"
#include "platform/ui/paint.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks how a display font is picked from a list, first by the bare search and then by the call
// that installs the result. The table gives FindDisplayFont made-up lists and tells entries apart
// by their match number. The SetFont fixture puts such a list into a display, calls SetDisplayFont
// and reads back the font state, the visible rows and the recorded alarms.
FontInfo Font(const char *face, int32_t tenths, bool fixed, bool outline, uint32_t match,
              int32_t h = 12) {
    FontInfo f;
    // Copies at most one byte less than the array holds, so a longer console face name arrives
    // cut.
    std::strncpy(f.face, face, sizeof f.face - 1);
    f.pointSizeTenths = tenths;
    f.fixedPitch = fixed;
    f.outline = outline;
    f.match = match;
    f.maxBaselineExt = h;
    f.lowerDescent = 3;
    f.avgCharWidth = 7;
    return f;
}

struct PickCase {
    const char *name;
    std::vector<FontInfo> list;
    int32_t points;
    uint32_t match; // 0: none
    bool fellBack;
};

// A list face need not equal the console name: "Mono" is accepted for "Console Mono", an empty
// name is not. Points are compared times ten, so 8 matches 80. In the fallback case list order
// alone decides: entry 3 at 120 wins over the later console face at 100.
TEST(FontChoice, ThreePasses) {
    const char *console = "Console Mono";
    const PickCase cases[] = {
        {"console face wins over an earlier face of that size",
         {Font("Other", 80, true, false, 1), Font("Mono", 80, true, false, 2)},
         8,
         2,
         false},
        {"console face must be fixed and not outline",
         {Font("Mono", 80, false, false, 1), Font("Mono", 80, true, true, 2),
          Font("Other", 80, true, false, 3)},
         8,
         3,
         false},
        {"other face of the size, silently",
         {Font("Mono", 100, true, false, 1), Font("Other", 80, true, false, 2)},
         8,
         2,
         false},
        {"no font of the size: first fixed bitmap font",
         {Font("Prop", 80, false, false, 1), Font("Outline", 0, true, true, 2),
          Font("Other", 120, true, false, 3), Font("Mono", 100, true, false, 4)},
         8,
         3,
         true},
        {"no fixed bitmap font at all",
         {Font("Prop", 80, false, false, 1), Font("Outline", 80, true, true, 2)},
         8,
         0,
         false},
        {"empty list", {}, 8, 0, false},
        {"size compared in tenths", {Font("Mono", 200, true, false, 5)}, 20, 5, false},
        {"an empty face name matches no console face",
         {Font("", 80, true, false, 1), Font("Mono", 80, true, false, 2)},
         8,
         2,
         false},
    };
    for (const PickCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true, so the cases expecting false show that the search clears the flag
        // itself, even for an empty list.
        bool fellBack = true;
        const FontInfo *f =
            FindDisplayFont(c.list.data(), uint32_t(c.list.size()), console, c.points, &fellBack);
        EXPECT_EQ(f ? f->match : 0u, c.match);
        EXPECT_EQ(fellBack, c.fellBack);
    }
}

// SetDisplayFont against the platform's real console face, with alarms recorded.
class SetFont : public ::testing::Test {
  protected:
    void SetUp() override {
        char face[256] = {};
        ConsoleFontFace(face, sizeof face);
        console_ = face;
        ASSERT_FALSE(console_.empty());
        DesktopRecorder r;
        r.alarm = [this](Alarm a) { alarms_.push_back(a); };
        SetDesktopRecorder(r);
    }
    // The alarm callback captured this fixture's address, so it is replaced before the fixture
    // goes away.
    void TearDown() override { SetDesktopRecorder(DesktopRecorder{}); }
    // Puts a copy of the list in the display in place of the earlier array; count must change
    // along with it.
    void use(const std::vector<FontInfo> &list) {
        d_->fonts.list = std::make_unique<FontInfo[]>(list.size());
        std::copy(list.begin(), list.end(), d_->fonts.list.get());
        d_->fonts.count = uint32_t(list.size());
    }
    DataPtr d_ = MakeDisplay(30);
    std::string console_;
    std::vector<Alarm> alarms_;
};

TEST_F(SetFont, ConsoleFaceAtTheSizeIsChosenWithoutAlarm) {
    d_->view.clientRect = Rect{0, 0, 400, 125};
    // The heights tell which font was measured: 125 / 20 gives 6 whole rows, while the first
    // entry's 10 would give 12.
    use({Font("Other", 80, true, false, 1, 10), Font(console_.c_str(), 80, true, false, 2, 20)});
    EXPECT_TRUE(SetDisplayFont(d_.get(), 8));
    EXPECT_EQ(d_->fonts.current, &d_->fonts.list[1]);
    EXPECT_EQ(d_->fonts.size, 8);
    EXPECT_EQ(d_->fonts.request.match, 2u);
    EXPECT_STREQ(d_->fonts.request.faceName, std::string(console_).substr(0, 31).c_str());
    EXPECT_EQ(d_->view.visibleRows, 6u) << "125 / 20";
    EXPECT_TRUE(alarms_.empty());
}

TEST_F(SetFont, OtherFaceIsServedSilently) {
    use({Font("Zz Other", 100, true, false, 1), Font("Zz Second", 100, true, false, 2)});
    EXPECT_TRUE(SetDisplayFont(d_.get(), 10));
    EXPECT_EQ(d_->fonts.request.match, 1u);
    EXPECT_EQ(d_->fonts.size, 10);
    EXPECT_TRUE(alarms_.empty());
}

// The font taken is a 12 point one, yet size keeps the 8 asked for and the call still returns
// true; only the alarm tells of the substitution.
TEST_F(SetFont, NoFontOfTheSizeFallsBackWithOneErrorAlarm) {
    use({Font("Prop", 80, false, false, 1), Font("Zz First", 120, true, false, 2),
         Font(console_.c_str(), 100, true, false, 3)});
    EXPECT_TRUE(SetDisplayFont(d_.get(), 8));
    EXPECT_EQ(d_->fonts.request.match, 2u);
    EXPECT_EQ(d_->fonts.size, 8);
    EXPECT_EQ(alarms_, std::vector<Alarm>{Alarm::Error});
}

TEST_F(SetFont, NoFixedBitmapFontKeepsTheOldFont) {
    const FontInfo *before = d_->fonts.current;
    d_->fonts.size = 8;
    d_->view.visibleRows = 30;
    // Neither entry qualifies: the first is not fixed pitch, and the second is an outline font
    // despite its console face and matching size.
    use({Font("Prop", 80, false, false, 1), Font(console_.c_str(), 80, true, true, 2)});
    EXPECT_FALSE(SetDisplayFont(d_.get(), 8));
    EXPECT_EQ(d_->fonts.current, before);
    EXPECT_EQ(d_->fonts.size, 8);
    EXPECT_EQ(d_->fonts.request.match, TestFont().match);
    EXPECT_EQ(d_->view.visibleRows, 30u);
    EXPECT_EQ(alarms_, std::vector<Alarm>{Alarm::Error});
}

TEST_F(SetFont, WindowLowerThanOneRowHasNoVisibleRows) {
    d_->view.clientRect = Rect{0, 0, 400, 11};
    // 11 / 12 is 0 in whole rows, and the font is installed all the same.
    use({Font("Zz", 80, true, false, 1, 12)});
    EXPECT_TRUE(SetDisplayFont(d_.get(), 8));
    EXPECT_EQ(d_->view.visibleRows, 0u);
}

} // namespace
