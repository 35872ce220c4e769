// The printer font scoring and the choice of the first best font.
#include "output/print_fonts.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks ScorePrintFont against a table of scores, then ChoosePrintFont, which returns the index
// of the best-scoring font or -1. Font builds the records by hand with one common face, so the
// cases differ just in match, pitch, outline, size and style. In the cases a negative match stands
// for a printer font and a positive one for a system font.
PrinterFontInfo Font(int32_t match, bool fixed, bool outline, int32_t tenths = 0,
                     bool italic = false, bool bold = false) {
    PrinterFontInfo f;
    std::strcpy(f.face, "Face");
    f.match = match;
    f.fixedPitch = fixed;
    f.outline = outline;
    f.pointSizeTenths = tenths;
    f.italic = italic;
    f.bold = bold;
    return f;
}

TEST(PrintFontScore, FollowsTheTable) {
    struct Case {
        const char *what;
        PrinterFontInfo font;
        uint32_t score;
    };
    // Scores are taken for 10 points, so a bitmap of 100 tenths has the right size and one of 120
    // does not: 90 against 20 for a printer font. Italic and bold cost 10 each, as in 85, 75 and
    // 65 for the system outline.
    const Case cases[] = {
        {"proportional", Font(3, false, true), 0},
        {"proportional printer font", Font(-3, false, true), 0},
        {"printer outline, upright, regular", Font(-1, true, true), 95},
        {"printer bitmap of the size", Font(-1, true, false, 100), 90},
        {"printer bitmap of another size", Font(-1, true, false, 120), 20},
        {"system outline, upright, regular", Font(1, true, true), 85},
        {"system outline, italic", Font(1, true, true, 0, true), 75},
        {"system outline, bold italic", Font(1, true, true, 0, true, true), 65},
        {"system bitmap of the size", Font(1, true, false, 100), 20},
        {"system bitmap, bold", Font(1, true, false, 100, false, true), 10},
        {"printer outline, bold italic", Font(-2, true, true, 0, true, true), 75},
        {"match 0, outline", Font(0, true, true), 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScorePrintFont(c.font, 10), c.score);
    }
}

TEST(PrintFontChoice, TheFirstOfTheHighestScoresWins) {
    struct Case {
        const char *what;
        std::vector<PrinterFontInfo> fonts;
        int32_t chosen;
    };
    // A list whose fonts all score 0 gives -1, just like an empty one. In the printer font case
    // the scores are 85, 90 and 95, so index 2 wins.
    const Case cases[] = {
        {"empty list", {}, -1},
        {"nothing fixed-pitch", {Font(1, false, true), Font(2, false, false, 100)}, -1},
        {"system outline before a bitmap", {Font(1, true, false, 100), Font(2, true, true)}, 1},
        {"ties go to the first", {Font(1, true, true), Font(2, true, true)}, 0},
        {"printer font beats the system's",
         {Font(1, true, true), Font(-1, true, false, 100), Font(-2, true, true)},
         2},
        {"italic loses", {Font(1, true, true, 0, true), Font(2, true, true)}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChoosePrintFont(c.fonts, 10), c.chosen);
    }
}

TEST(PrintFontChoice, APrinterBitmapMustHaveThePrintSize) {
    // The bitmap's 80 tenths are 8 points, so the print size alone changes the winner.
    const std::vector<PrinterFontInfo> fonts = {Font(1, true, true), Font(-1, true, false, 80)};
    EXPECT_EQ(ChoosePrintFont(fonts, 8), 1);  // 90 against 85
    EXPECT_EQ(ChoosePrintFont(fonts, 10), 0); // 20 against 85
}

} // namespace
