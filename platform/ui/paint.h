// Drawing for the display window: a context handed to MSG_PAINT, and the screen's fonts.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <span>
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
    // A fixed-pitch font's cell as its glyphs are placed one after another, in 64ths of a
    // pixel (a font's cell is seldom a whole number of pixels); 0 where none is known.
    int32_t cellWidth64 = 0;
};

// Number of fonts in the public list; copies at most `max` entries into `out` when given.
uint32_t QueryPublicFonts(FontInfo *out, uint32_t max);
// Face name of the system's fixed-pitch console font.
void ConsoleFontFace(char *buf, size_t size);

// How a cell's characters are drawn (PaintCell::style).
enum : uint8_t { CELL_BOLD = 1, CELL_ITALIC = 4, CELL_UNDERLINE = 8 };

// A cell of a row that drawCells draws: where it stands in the row, its characters (a
// character and the marks on it, UTF-8) in the row's text, and how.
struct PaintCell {
    uint32_t column = 0;                 // cells from the row's first
    uint32_t textBegin = 0, textEnd = 0; // its characters in the text drawCells is given
    Color color = COLOR_BLACK;
    uint8_t width = 1; // 1, or 2 for an East Asian wide character
    uint8_t style = 0; // CELL_BOLD | CELL_ITALIC | CELL_UNDERLINE
};

class PaintContext {
  public:
    virtual ~PaintContext() = default;
    virtual Rect updateRect() const = 0; // what needs painting, in window coordinates
    virtual void fillRect(const Rect &r, Color c) = 0;
    virtual void selectFont(uint32_t match) = 0;
    // Draws text with its baseline at y, starting at x; glyph cells are transparent. One byte
    // is one character, as Latin-1 reads it.
    virtual void drawText(int32_t x, int32_t y, std::string_view text, Color c) = 0;
    // Draws a row of cells with its baseline at y, its first cell at x: each cell's characters
    // in its colour and style, at x plus its column times the selected font's cell
    // (FontInfo::cellWidth64); a character the font lacks comes from a fallback font, drawn
    // within its cell. Glyph cells are transparent: backgrounds are the caller's.
    virtual void drawCells(int32_t x, int32_t y, std::string_view text,
                           std::span<const PaintCell> cells) = 0;
};
