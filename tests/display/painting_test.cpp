// Painting the visible rows into a recording drawing context.
#include "display_fixture.h"

#include "display/painting.h"
#include "platform/ui/paint.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Drawn {
    int32_t x, y;
    std::string text;
    Color color;
    bool operator==(const Drawn &) const = default;
};

// Stands in for the screen: it hands the painter a fixed update rectangle and keeps each kind of
// call in its own list, in call order. The order between a fill and a text is therefore not
// recorded.
class RecordingContext : public PaintContext {
  public:
    explicit RecordingContext(Rect update) : update_(update) {}
    Rect updateRect() const override { return update_; }
    void fillRect(const Rect &r, Color c) override { fills.push_back({r, c}); }
    void selectFont(uint32_t match) override { fonts.push_back(match); }
    void drawText(int32_t x, int32_t y, std::string_view text, Color c) override {
        // The text is copied because a string_view owns nothing, and the recording is read after
        // PaintDisplay has returned.
        drawn.push_back({x, y, std::string(text), c});
    }
    struct Fill {
        Rect r;
        Color c;
    };
    std::vector<Fill> fills;
    std::vector<uint32_t> fonts;
    std::vector<Drawn> drawn;

  private:
    Rect update_;
};

// The texts keep drawing order, which is the bottom row first, so the newest visible line leads
// the list.
std::vector<std::string> Texts(const RecordingContext &pc) {
    std::vector<std::string> out;
    for (const Drawn &d : pc.drawn)
        out.push_back(d.text);
    return out;
}

TEST(Painting, RowsBottomUpFromTheDescent) {
    DataPtr d = MakeDisplay(3); // h 10, d 2
    Append(d.get(), "one\n");
    Append(d.get(), "two\n");
    Append(d.get(), "three\n");
    Append(d.get(), "four");
    // The corners are left, bottom, right, top, with y growing upwards; that is why top is checked
    // to be 20 below.
    RecordingContext pc(Rect{5, 6, 50, 20});
    PaintDisplay(d.get(), &pc);
    ASSERT_EQ(pc.fills.size(), 1u);
    EXPECT_EQ(pc.fills[0].c, COLOR_WHITE);
    EXPECT_EQ(pc.fills[0].r.left, 5);
    EXPECT_EQ(pc.fills[0].r.top, 20);
    EXPECT_EQ(pc.fonts, std::vector<uint32_t>{TestFont().match});
    // Baselines start at the descent and rise by the row height: 2, 12, 22. Three rows leave no
    // place for "one", the unfinished "four" is drawn like the others, and line feeds are not part
    // of the text.
    const std::vector<Drawn> expect = {
        {2, 2, "four", COLOR_BLACK}, {2, 12, "three", COLOR_BLACK}, {2, 22, "two", COLOR_BLACK}};
    EXPECT_EQ(pc.drawn, expect) << "every visible row, not only the update rectangle";
}

TEST(Painting, MarkedLinesAreBlue) {
    DataPtr d = MakeDisplay(5);
    AppendLines(d.get(), 5);
    d->marks.shown = 1;
    d->marks.first = 1;
    d->marks.last = 2;
    RecordingContext pc(Rect{0, 0, 600, 55});
    PaintDisplay(d.get(), &pc);
    ASSERT_EQ(pc.drawn.size(), 5u);
    std::vector<Color> colors;
    for (const Drawn &x : pc.drawn)
        colors.push_back(x.color);
    // Drawing runs from slot 4 down to slot 0, so the marked slots 2 and 1 are the third and
    // fourth colors.
    EXPECT_EQ(colors,
              (std::vector<Color>{COLOR_BLACK, COLOR_BLACK, COLOR_BLUE, COLOR_BLUE, COLOR_BLACK}));
}

TEST(Painting, ReviewOffsetAndBlankRowsAboveTheOldestLine) {
    DataPtr d = MakeDisplay(10);
    AppendLines(d.get(), 4);
    RecordingContext all(Rect{0, 0, 600, 105});
    PaintDisplay(d.get(), &all);
    EXPECT_EQ(Texts(all), (std::vector<std::string>{"line3", "line2", "line1", "line0"}));

    d->view.reviewMode = 1;
    d->view.reviewOffset = 2;
    // Set by hand to agree with the offset: newest slot 3 minus 2 is slot 1. The rows above slot 0
    // then get no drawText call at all.
    d->view.bottom = 1;
    RecordingContext back(Rect{0, 0, 600, 105});
    PaintDisplay(d.get(), &back);
    EXPECT_EQ(Texts(back), (std::vector<std::string>{"line1", "line0"}));
}

// Two appended rows not yet scrolled in: the paint draws the view the screen still shows.
TEST(Painting, RowsWaitingForTheFlushAreNotDrawnYet) {
    DataPtr d = MakeDisplay(3);
    AppendLines(d.get(), 3);
    // The newest slot is 2, so a view two rows behind has slot 0 at its bottom and nothing above
    // it.
    d->view.pendingRows = 2;
    RecordingContext pc(Rect{0, 0, 600, 35});
    PaintDisplay(d.get(), &pc);
    EXPECT_EQ(Texts(pc), std::vector<std::string>{"line0"});
    AppendLines(d.get(), 3, "next");
    RecordingContext later(Rect{0, 0, 600, 35});
    PaintDisplay(d.get(), &later);
    // The newest slot is now 5, and the view stays two rows behind it: slots 3, 2 and 1.
    EXPECT_EQ(Texts(later), (std::vector<std::string>{"next0", "line2", "line1"}));
}

TEST(Painting, TextUpToTheFirstLineFeedAndCutAtTheRightEdge) {
    DataPtr d = MakeDisplay(3, 60); // 60 pixels: (60 - 2) / 6 + 2 = 11 characters drawn
    Append(d.get(), "a\nb\n");
    Append(d.get(), std::string(5000, 'x') + "\n");
    RecordingContext pc(Rect{0, 0, 60, 35});
    PaintDisplay(d.get(), &pc);
    // The division drops the remainder, 58 / 6 = 9, and the 2 added make 11. Eleven characters of
    // 6 pixels from x = 2 reach 68, past the edge at 60, so no gap is left there.
    EXPECT_EQ(Texts(pc), (std::vector<std::string>{std::string(11, 'x'), "a"}));
}

TEST(Painting, NoVisibleRowsDrawsNothing) {
    DataPtr d = MakeDisplay(0);
    AppendLines(d.get(), 3);
    RecordingContext pc(Rect{0, 0, 600, 5});
    PaintDisplay(d.get(), &pc);
    EXPECT_TRUE(pc.drawn.empty());
    EXPECT_EQ(pc.fills.size(), 1u) << "the update rectangle is still cleared";
}

TEST(Painting, WithoutAFontOnlyClears) {
    DataPtr d = MakeDisplay(3);
    // Without a font no text is drawn even though three lines are stored, but the clearing must
    // not depend on one.
    d->fonts.current = nullptr;
    AppendLines(d.get(), 3);
    RecordingContext pc(Rect{0, 0, 600, 35});
    PaintDisplay(d.get(), &pc);
    EXPECT_TRUE(pc.drawn.empty());
    EXPECT_EQ(pc.fills.size(), 1u);
}

TEST(Painting, AnEmptyUpdateRectangleIsNotFilled) {
    DataPtr d = MakeDisplay(3);
    RecordingContext pc(Rect{});
    PaintDisplay(d.get(), &pc);
    EXPECT_TRUE(pc.fills.empty());
    // A display with nothing appended still draws its newest line, as an empty text. An empty
    // update rectangle skips the fill but not the rows.
    EXPECT_EQ(Texts(pc), std::vector<std::string>{""});
}

} // namespace
