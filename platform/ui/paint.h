// Drawing for the display window: a context handed to MSG_PAINT, and the screen's fonts.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <string_view>

using Color = uint32_t; // 0xRRGGBB
constexpr Color COLOR_BLACK = 0x000000;
constexpr Color COLOR_WHITE = 0xFFFFFF;
constexpr Color COLOR_BLUE = 0x0000FF;

// One entry of the public font list. Sized (non-outline) entries carry their real metrics.
struct FontInfo {
    char face[32] = {};
    int32_t pointSizeTenths = 0;
    bool fixedPitch = false;
    bool outline = false;
    uint32_t match = 0;         // names this exact font to SelectFont
    int32_t maxBaselineExt = 0; // row height in pixels
    int32_t lowerDescent = 0;
    int32_t avgCharWidth = 0;
};

// Number of fonts in the public list; copies at most `max` entries into `out` when given.
uint32_t QueryPublicFonts(FontInfo *out, uint32_t max);
// Face name of the system's fixed-pitch console font.
void ConsoleFontFace(char *buf, size_t size);

class PaintContext {
  public:
    virtual ~PaintContext() = default;
    virtual Rect updateRect() const = 0; // what needs painting, in window coordinates
    virtual void fillRect(const Rect &r, Color c) = 0;
    virtual void selectFont(uint32_t match) = 0;
    // Draws text with its baseline at y, starting at x; glyph cells are transparent.
    virtual void drawText(int32_t x, int32_t y, std::string_view text, Color c) = 0;
};
