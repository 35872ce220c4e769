// Twips arithmetic and line placement for printing.
#include "output/print_geometry.h"

#include <algorithm>

int32_t PrintFontPoints(int32_t stored) {
    return std::clamp(stored, PRINT_FONT_SIZE_MIN, PRINT_FONT_SIZE_MAX);
}

int32_t TwipsFromDevice(int32_t pixels, int32_t dpi) {
    if (dpi <= 0)
        return 0;
    // Adding half the divisor rounds to the nearest twip for pixel counts from zero up: 100 pixels
    // at 600 dpi give 240. The product is 64-bit because large counts times 1440 overflow 32 bits.
    return int32_t((int64_t(pixels) * TWIPS_PER_INCH + dpi / 2) / dpi);
}

int32_t DeviceFromTwips(int32_t twips, int32_t dpi) {
    // Division truncates toward zero, so negatives are rounded by magnitude: -12 twips at 300 dpi
    // is -2.5 pixels and gives -3.
    int64_t scaled = int64_t(twips) * dpi;
    // Rounded to the nearest pixel, halves away from zero, for baselines below the page too.
    return int32_t(scaled >= 0 ? (scaled + TWIPS_PER_INCH / 2) / TWIPS_PER_INCH
                               : -((-scaled + TWIPS_PER_INCH / 2) / TWIPS_PER_INCH));
}

// Baselines are measured up from the bottom edge, so y shrinks down the page.
PageCursor FirstLine(int32_t pageHeight, int32_t lineStep) {
    return PageCursor{pageHeight, lineStep, pageHeight - lineStep};
}

bool NextLine(PageCursor *c, bool anotherFollows) {
    c->y -= c->lineStep;
    // With height 1000 and step 200 the baselines are 800, 600 and 400; 200 is under the limit of
    // 400 and turns the page. After the last line no page is started.
    if (c->y < 2 * c->lineStep && anotherFollows) {
        c->y = c->pageHeight - c->lineStep;
        return true;
    }
    return false;
}

int32_t LinesPerPage(int32_t pageHeight, int32_t lineStep) {
    if (lineStep <= 0)
        return 1;
    return std::max(1, pageHeight / lineStep - 2);
}
