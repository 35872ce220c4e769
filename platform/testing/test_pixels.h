// A window's pixels for tests: what its paints have left on the screen, and what a whole
// repaint of it draws now, so that incremental painting can be checked against a full one.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <string_view>
#include <vector>

// In the screen's pixels: at a scale factor of 2 a window's pixel is four of them.
struct WindowPixels {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, top row first
    double scale = 1;          // screen pixels a window pixel is wide and high
    uint32_t at(int32_t x, int32_t y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    // The screen pixel at the top-left corner of window pixel (x, y), top-left origin.
    uint32_t atWindow(int32_t x, int32_t y) const {
        return at(int32_t(x * scale), int32_t(y * scale));
    }
    // The window row (top-left origin) that screen row y lies in.
    int32_t windowRow(int32_t y) const { return int32_t(y / scale); }
};

// The pixels the window shows now, as its paints so far (and the scrolls between them) left
// them in the screen's buffer; painting that is still due is not carried out first.
bool ShownPixels(Window w, WindowPixels *out);
// The window drawn afresh into an image by one paint of its whole area, as it stands now;
// the screen is left as it is.
bool RepaintedPixels(Window w, WindowPixels *out);
// How DrawnTextPixels draws: as a paint context draws a row, by the toolkit's general text
// layout of the whole text, or by that layout one character at a time, each at its cell.
enum class TextDrawing { Context, Layout, LayoutPerCell };
// The pixel rows of a drawing of DrawnTextPixels that the text's row covers (the font's ascent
// above the baseline and its descent below it), top row first, the end excluded.
struct TextRowBox {
    int32_t top = 0, end = 0;
};
// `text` in font `match` of the public font list, drawn in black on white on an image of
// its own, with room around it. The toolkit's drawings (Layout, LayoutPerCell) are clipped to
// the text's row, as a paint context's drawing of a row touches nothing outside it.
bool DrawnTextPixels(uint32_t match, std::string_view text, TextDrawing how, WindowPixels *out,
                     TextRowBox *row = nullptr);
