// Page geometry of printing, in twips (twentieths of a point): the line step, the baselines
// down a page and where a new page starts.
#pragma once

#include <cstdint>

constexpr int32_t TWIPS_PER_INCH = 1440;
constexpr int32_t PRINT_FONT_SIZE_MIN = 2, PRINT_FONT_SIZE_MAX = 20;

// The print font size the geometry uses: the stored size, held to the sizes the dialog offers
// (an edited profile could hold 0, which would never advance a line).
int32_t PrintFontPoints(int32_t stored);
// The line step d for a font size in points.
constexpr int32_t PrintLineStep(int32_t points) {
    return 20 * points;
}
int32_t TwipsFromDevice(int32_t pixels, int32_t dpi);
int32_t DeviceFromTwips(int32_t twips, int32_t dpi);

// The baseline of the next line on a page of height H with line step d. Lines start one step
// below the top; a line that would come closer than two steps to the bottom starts a new page.
struct PageCursor {
    int32_t pageHeight = 0;
    int32_t lineStep = 0;
    int32_t y = 0; // baseline of the next line
};
PageCursor FirstLine(int32_t pageHeight, int32_t lineStep);
// Steps below a line just drawn. True when the next line starts a new page (only if
// `anotherFollows`); the cursor then stands on that page's first baseline.
bool NextLine(PageCursor *cursor, bool anotherFollows);
// How many lines a page takes: floor(H / d) - 2, at least one.
int32_t LinesPerPage(int32_t pageHeight, int32_t lineStep);
