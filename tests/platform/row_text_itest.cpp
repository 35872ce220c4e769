// A row of text drawn by the paint context in a fixed-pitch font shows each character as the
// toolkit draws it, at its own cell, as a terminal shows text (a font's ligatures do not
// join characters); text with control characters is left to the toolkit's layout as it is.
// Every fixed-pitch font and size the font list offers is checked, within the row the text is
// drawn in.
#include "platform/testing/test_pixels.h"
#include "platform/ui/application.h"
#include "platform/ui/paint.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Range(unsigned from, unsigned to) {
    std::string s;
    for (unsigned c = from; c <= to; ++c)
        s += char(c);
    return s;
}

struct RowCase {
    const char *name;
    std::string text;
    TextDrawing reference;
};

const std::vector<RowCase> &Rows() {
    static const std::vector<RowCase> rows = {
        {"printable ASCII", Range(0x20, 0x7E), TextDrawing::LayoutPerCell},
        {"Latin-1 letters and signs", Range(0xA0, 0xAC) + Range(0xAE, 0xFF),
         TextDrawing::LayoutPerCell},
        // "ff" and "fi" are ligatures in some fixed-pitch fonts.
        {"a debugger's line", "##r  eax=0000001f ebx=c0ffee00 ecx=ffffffff  cs:eip=0170:fff0a1b2",
         TextDrawing::LayoutPerCell},
        {"one echoed character", "x", TextDrawing::LayoutPerCell},
        {"spaces before and after", "   fm 30:2000 TCB   ", TextDrawing::LayoutPerCell},
        // Characters the context leaves to the general layout.
        {"a soft hyphen", "dis\xADplay", TextDrawing::Layout},
        {"control characters", "bell\x07 tab\t esc\x1b[0m del\x7F c1\x85", TextDrawing::Layout},
    };
    return rows;
}

// The first pixel where two drawings differ, for the failure message.
std::string FirstDifference(const WindowPixels &a, const WindowPixels &b) {
    if (a.width != b.width || a.height != b.height)
        return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
               std::to_string(b.width) + "x" + std::to_string(b.height);
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "none";
}

TEST(RowText, EachCharacterAsTheToolkitDrawsItInEveryFixedPitchFont) {
    std::vector<FontInfo> fonts(QueryPublicFonts(nullptr, 0));
    QueryPublicFonts(fonts.data(), uint32_t(fonts.size()));
    int checked = 0;
    for (const FontInfo &f : fonts) {
        if (!f.fixedPitch)
            continue;
        for (const RowCase &row : Rows()) {
            WindowPixels context, general;
            ASSERT_TRUE(DrawnTextPixels(f.match, row.text, TextDrawing::Context, &context));
            ASSERT_TRUE(DrawnTextPixels(f.match, row.text, row.reference, &general));
            EXPECT_TRUE(context.rgb == general.rgb)
                << f.face << " " << f.pointSizeTenths / 10 << (f.outline ? " (outline)" : "")
                << ", " << row.name << ": first difference at "
                << FirstDifference(context, general);
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "zelvon-skip: no fixed-pitch font on this machine";
}

// A paint of one row leaves the pixels of the rows around it as they were, so that it draws
// what a paint of the whole window draws there: glyphs that reach beyond the font's ascent or
// descent (accents on capitals, marks stacked on a letter) are cut at the row's edges.
TEST(RowText, NothingIsDrawnOutsideTheRow) {
    std::vector<FontInfo> fonts(QueryPublicFonts(nullptr, 0));
    QueryPublicFonts(fonts.data(), uint32_t(fonts.size()));
    const std::string tall = "\xC2\xC5\xC9\xD1\xC7|_jgq()[]{}$@ \xC0\xE7";
    int checked = 0;
    for (const FontInfo &f : fonts) {
        if (!f.fixedPitch)
            continue;
        for (const std::string &text : {tall, Range(0x20, 0x7E), Range(0xA0, 0xFF)}) {
            WindowPixels drawn;
            TextRowBox row;
            ASSERT_TRUE(DrawnTextPixels(f.match, text, TextDrawing::Context, &drawn, &row));
            ASSERT_LT(row.top, row.end);
            size_t outside = 0;
            for (int32_t y = 0; y < drawn.height; ++y)
                for (int32_t x = 0; x < drawn.width; ++x)
                    outside += (y < row.top || y >= row.end) && drawn.at(x, y) != 0xFFFFFF;
            EXPECT_EQ(outside, 0u) << f.face << " " << f.pointSizeTenths / 10;
            ++checked;
        }
    }
    if (checked == 0)
        GTEST_SKIP() << "zelvon-skip: no fixed-pitch font on this machine";
}

// The drawing has ink: a comparison of two blank images would prove nothing.
TEST(RowText, TheDrawnRowHasInk) {
    std::vector<FontInfo> fonts(QueryPublicFonts(nullptr, 0));
    QueryPublicFonts(fonts.data(), uint32_t(fonts.size()));
    for (const FontInfo &f : fonts) {
        if (!f.fixedPitch || f.pointSizeTenths != 100)
            continue;
        WindowPixels context;
        ASSERT_TRUE(DrawnTextPixels(f.match, "Zelvon", TextDrawing::Context, &context));
        size_t ink = 0;
        for (uint32_t px : context.rgb)
            ink += px != 0xFFFFFF;
        EXPECT_GT(ink, 20u) << f.face;
        return;
    }
    GTEST_SKIP() << "zelvon-skip: no fixed-pitch font of 10 points on this machine";
}

} // namespace
