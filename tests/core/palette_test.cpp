// The palettes: every base colour legible on its theme's background, the cube and the grey
// ramp at their corners, and how an attribute's colours resolve (defaults, reverse, dim).
#include "core/palette.h"

#include <gtest/gtest.h>

namespace {

constexpr Theme kThemes[] = {Theme::Light, Theme::Dark};

const char *Name(Theme t) {
    return t == Theme::Light ? "light" : "dark";
}

TEST(Palette, ContrastRatiosAreThoseOfTheFormula) {
    EXPECT_DOUBLE_EQ(ContrastRatio(COLOR_BLACK, COLOR_WHITE), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(COLOR_WHITE, COLOR_BLACK), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(0x123456, 0x123456), 1.0);
    EXPECT_NEAR(ContrastRatio(0x767676, COLOR_WHITE), 4.54, 0.01);
}

// Terminals' own light palettes darken yellow and white; left as they are on a dark
// background, they would vanish on a white one.
TEST(Palette, EveryBaseColourIsLegibleOnItsThemesBackground) {
    for (Theme t : kThemes) {
        const Color bg = DefaultBackground(t);
        EXPECT_GE(ContrastRatio(DefaultForeground(t), bg), 7.0) << Name(t) << " default text";
        for (uint8_t i = 0; i < 16; ++i)
            EXPECT_GE(ContrastRatio(PaletteColor(t, i), bg), 3.0)
                << Name(t) << " colour " << int(i) << std::hex << " #" << PaletteColor(t, i);
    }
    EXPECT_NE(PaletteColor(Theme::Light, 3), PaletteColor(Theme::Dark, 3)) << "yellow";
    EXPECT_NE(PaletteColor(Theme::Light, 15), COLOR_WHITE) << "bright white on white";
}

TEST(Palette, TheCubeAndTheGreyRampAreTheSameOnBothThemes) {
    const struct {
        uint8_t index;
        Color color;
    } cases[] = {
        {16, 0x000000}, {21, 0x0000FF}, {46, 0x00FF00},  {196, 0xFF0000}, {231, 0xFFFFFF},
        {17, 0x00005F}, {59, 0x5F5F5F}, {110, 0x87AFD7}, {232, 0x080808}, {255, 0xEEEEEE},
    };
    for (Theme t : kThemes)
        for (const auto &c : cases)
            EXPECT_EQ(PaletteColor(t, c.index), c.color) << Name(t) << " " << int(c.index);
}

TEST(Palette, AnAttributeResolvesToTheColoursItIsPaintedWith) {
    for (Theme t : kThemes) {
        SCOPED_TRACE(Name(t));
        const Color fg = DefaultForeground(t), bg = DefaultBackground(t);
        TextAttr a;
        EXPECT_EQ(ResolveColors(a, t), (CellColors{fg, bg})) << "the defaults";
        a.fgKind = COLOR_KIND_PALETTE, a.fg = 1;
        a.bgKind = COLOR_KIND_RGB, a.bg = 0x102030;
        EXPECT_EQ(ResolveColors(a, t), (CellColors{PaletteColor(t, 1), 0x102030}));
        a.flags = ATTR_REVERSE;
        EXPECT_EQ(ResolveColors(a, t), (CellColors{0x102030, PaletteColor(t, 1)}));
        TextAttr reversed;
        reversed.flags = ATTR_REVERSE | ATTR_BOLD | ATTR_UNDERLINE;
        EXPECT_EQ(ResolveColors(reversed, t), (CellColors{bg, fg})) << "defaults swap too";
        // Dim text lies between its colour and the background, still legible.
        TextAttr dim;
        dim.flags = ATTR_DIM;
        const CellColors d = ResolveColors(dim, t);
        EXPECT_EQ(d.bg, bg);
        const double full = ContrastRatio(fg, bg), dimmed = ContrastRatio(d.fg, bg);
        EXPECT_LT(dimmed, full);
        EXPECT_GT(dimmed, 3.0);
        TextAttr dimReversed;
        dimReversed.flags = ATTR_DIM | ATTR_REVERSE;
        EXPECT_EQ(ResolveColors(dimReversed, t).bg, fg) << "dim blends the shown text colour";
    }
}

} // namespace
