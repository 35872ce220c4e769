// A window's pixels for tests: what its paints have left on the screen, and what a whole
// repaint of it draws now, so that incremental painting can be checked against a full one.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct WindowPixels {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, top row first
    uint32_t at(int32_t x, int32_t y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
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
// `text` in font `match` of the public font list, drawn in black on white on an image of
// its own.
bool DrawnTextPixels(uint32_t match, std::string_view text, TextDrawing how, WindowPixels *out);
