// Painting the visible rows into a recording drawing context.
#include "display_fixture.h"

#include "core/display_messages.h"
#include "core/palette.h"
#include "display/found_line.h"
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

class RecordingContext : public PaintContext {
  public:
    explicit RecordingContext(Rect update) : update_(update) {}
    Rect updateRect() const override { return update_; }
    void fillRect(const Rect &r, Color c) override { fills.push_back({r, c}); }
    void selectFont(uint32_t match) override { fonts.push_back(match); }
    void drawText(int32_t x, int32_t y, std::string_view text, Color c) override {
        drawn.push_back({x, y, std::string(text), c});
    }
    void drawCells(int32_t x, int32_t y, std::string_view text,
                   std::span<const PaintCell> cells) override {
        cellRows.push_back({x, y, std::string(text), {cells.begin(), cells.end()}});
    }
    struct CellRow {
        int32_t x, y;
        std::string text;
        std::vector<PaintCell> cells;
    };
    std::vector<CellRow> cellRows;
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
    RecordingContext pc(Rect{5, 6, 50, 20});
    PaintDisplay(d.get(), &pc);
    ASSERT_EQ(pc.fills.size(), 1u);
    EXPECT_EQ(pc.fills[0].c, COLOR_WHITE);
    EXPECT_EQ(pc.fills[0].r.left, 5);
    EXPECT_EQ(pc.fills[0].r.top, 20);
    EXPECT_EQ(pc.fonts, std::vector<uint32_t>{TestFont().match});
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
    d->view.bottom = 1;
    RecordingContext back(Rect{0, 0, 600, 105});
    PaintDisplay(d.get(), &back);
    EXPECT_EQ(Texts(back), (std::vector<std::string>{"line1", "line0"}));
}

// Two appended rows not yet scrolled in: the paint draws the view the screen still shows.
TEST(Painting, RowsWaitingForTheFlushAreNotDrawnYet) {
    DataPtr d = MakeDisplay(3);
    AppendLines(d.get(), 3);
    d->view.pendingRows = 2;
    RecordingContext pc(Rect{0, 0, 600, 35});
    PaintDisplay(d.get(), &pc);
    EXPECT_EQ(Texts(pc), std::vector<std::string>{"line0"});
    AppendLines(d.get(), 3, "next");
    RecordingContext later(Rect{0, 0, 600, 35});
    PaintDisplay(d.get(), &later);
    EXPECT_EQ(Texts(later), (std::vector<std::string>{"next0", "line2", "line1"}));
}

TEST(Painting, TextUpToTheFirstLineFeedAndCutAtTheRightEdge) {
    DataPtr d = MakeDisplay(3, 60); // 60 pixels: (60 - 2) / 6 + 2 = 11 characters drawn
    Append(d.get(), "a\nb\n");
    Append(d.get(), std::string(5000, 'x') + "\n");
    RecordingContext pc(Rect{0, 0, 60, 35});
    PaintDisplay(d.get(), &pc);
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
    EXPECT_EQ(Texts(pc), std::vector<std::string>{""});
}

// The text as the defaults show it: a plain ASCII row still goes the fast way, as text; any
// other row is drawn cell by cell.
struct CellSeen {
    uint32_t column;
    std::string chars;
    Color color;
    uint8_t width;
    bool operator==(const CellSeen &) const = default;
};

std::vector<CellSeen> Seen(const RecordingContext::CellRow &row) {
    std::vector<CellSeen> out;
    for (const PaintCell &c : row.cells)
        out.push_back(
            {c.column, row.text.substr(c.textBegin, c.textEnd - c.textBegin), c.color, c.width});
    return out;
}

TextAttr Palette(uint32_t index, uint8_t flags = 0) {
    TextAttr a;
    a.fg = index;
    a.fgKind = COLOR_KIND_PALETTE;
    a.flags = flags;
    return a;
}

TEST(PaintingCells, UTF8RowsAreDrawnCellByCellAndPlainRowsAsText) {
    DataPtr d = MakeDisplayWith(kTextDefaults, 3);
    Append(d.get(), "Gr\xC3\xBC\xC3\x9F"
                    "e \xE4\xB8\xAD"
                    "x\n");
    Append(d.get(), "plain ascii");
    RecordingContext pc(Rect{0, 0, 600, 35});
    PaintDisplay(d.get(), &pc);
    EXPECT_EQ(Texts(pc), std::vector<std::string>{"plain ascii"});
    ASSERT_EQ(pc.cellRows.size(), 1u);
    EXPECT_EQ(pc.cellRows[0].x, 2);
    EXPECT_EQ(pc.cellRows[0].y, 12) << "the row above the lowest";
    const std::vector<CellSeen> expect = {{0, "G", COLOR_BLACK, 1},
                                          {1, "r", COLOR_BLACK, 1},
                                          {2, "\xC3\xBC", COLOR_BLACK, 1},
                                          {3, "\xC3\x9F", COLOR_BLACK, 1},
                                          {4, "e", COLOR_BLACK, 1},
                                          {5, " ", COLOR_BLACK, 1},
                                          {6, "\xE4\xB8\xAD", COLOR_BLACK, 2},
                                          {8, "x", COLOR_BLACK, 1}};
    EXPECT_EQ(Seen(pc.cellRows[0]), expect);
}

TEST(PaintingCells, LatinOneAndBrokenUTF8ShowEachByteAsItsCharacter) {
    DataPtr d = MakeDisplayWith(kTextDefaults, 3);
    Append(d.get(), "a\xFF"
                    "b\n");
    RecordingContext pc(Rect{0, 0, 600, 35});
    PaintDisplay(d.get(), &pc);
    ASSERT_EQ(pc.cellRows.size(), 1u);
    EXPECT_EQ(Seen(pc.cellRows[0]), (std::vector<CellSeen>{{0, "a", COLOR_BLACK, 1},
                                                           {1, "\xC3\xBF", COLOR_BLACK, 1},
                                                           {2, "b", COLOR_BLACK, 1}}));
}

TEST(PaintingCells, RawModeShowsControlCharactersInCaretForm) {
    TextPrefs raw = kTextDefaults;
    raw.escapes = ESCAPES_RAW;
    DataPtr d = MakeDisplayWith(raw, 3);
    Append(d.get(), "a\x07\x1b[1mb\n");
    RecordingContext pc(Rect{0, 0, 600, 35});
    PaintDisplay(d.get(), &pc);
    ASSERT_EQ(pc.cellRows.size(), 1u);
    std::string shown;
    for (const CellSeen &c : Seen(pc.cellRows[0]))
        shown += c.chars;
    EXPECT_EQ(shown, "a^G^[[1mb");
    EXPECT_EQ(Seen(pc.cellRows[0])[2].column, 2u);
}

// A run's colour is the cell's; a background is filled under its cells; a marked line is in
// the mark's colour without backgrounds; the found line's strip stays under its text.
TEST(PaintingCells, ColoursGiveWayToTheMarkAndTheFoundLine) {
    DataPtr d = MakeDisplayWith(kTextDefaults, 3);
    TextAttr onGreen = Palette(1, ATTR_BOLD);
    onGreen.bg = 0x00FF00;
    onGreen.bgKind = COLOR_KIND_RGB;
    static const AttrChange change[] = {{3, onGreen}, {5, TextAttr{}}};
    AppendLookedPiece(d.get(), "ok ERR\n", PieceLook{{}, change, 0});
    const uint32_t s = d->ring.newest;
    const Color red = PaletteColor(Theme::Light, 1);
    {
        RecordingContext pc(Rect{0, 0, 600, 35});
        PaintDisplay(d.get(), &pc);
        ASSERT_EQ(pc.cellRows.size(), 1u);
        const std::vector<CellSeen> cells = Seen(pc.cellRows[0]);
        EXPECT_EQ(cells[3].color, red);
        EXPECT_EQ(pc.cellRows[0].cells[3].style, CELL_BOLD);
        EXPECT_EQ(cells[5].color, COLOR_BLACK);
        bool green = false;
        for (const auto &f : pc.fills)
            green = green || (f.c == 0x00FF00 && f.r.left == 2 + 3 * 6 && f.r.right == 2 + 5 * 6);
        EXPECT_TRUE(green) << "the background of cells 3 and 4";
    }
    d->marks.shown = 1;
    d->marks.first = d->marks.last = s;
    {
        RecordingContext pc(Rect{0, 0, 600, 35});
        PaintDisplay(d.get(), &pc);
        ASSERT_EQ(pc.cellRows.size(), 1u);
        for (const CellSeen &c : Seen(pc.cellRows[0]))
            EXPECT_EQ(c.color, COLOR_BLUE);
        for (const auto &f : pc.fills)
            EXPECT_NE(f.c, 0x00FF00u) << "no background under a marked line";
    }
    d->marks.shown = 0;
    d->found.shown = 1;
    d->found.slot = s;
    {
        RecordingContext pc(Rect{0, 0, 600, 35});
        PaintDisplay(d.get(), &pc);
        ASSERT_EQ(pc.cellRows.size(), 1u);
        EXPECT_EQ(Seen(pc.cellRows[0])[3].color, red);
        bool strip = false;
        for (const auto &f : pc.fills) {
            EXPECT_NE(f.c, 0x00FF00u) << "the found line's strip is not painted over";
            strip = strip || (f.c == COLOR_FOUND && f.r.left == 0 && f.r.right == 600);
        }
        EXPECT_TRUE(strip);
    }
}

// A wrapped line's rows are drawn from its last row on the lowest window row up, each with
// its own bytes.
TEST(PaintingCells, AWrappedLineIsDrawnRowByRow) {
    DataPtr d = MakeDisplayWith(kTextDefaults, 4, 62); // ten columns
    Append(d.get(), "first\n");
    Append(d.get(), "0123456789abcdefghijKLM");
    RecordingContext pc(Rect{0, 0, 62, 45});
    PaintDisplay(d.get(), &pc);
    EXPECT_EQ(Texts(pc), (std::vector<std::string>{"KLM", "abcdefghij", "0123456789", "first"}));
    EXPECT_EQ(pc.drawn[1].y, 12);
}
} // namespace
