// The display's fonts: the screen's public font list, read once, the fixed-pitch bitmap font
// chosen from it by size, and the text attributes every paint uses.
#pragma once

#include "platform/ui/paint.h"

#include <cstdint>
#include <memory>

// The logical font every paint asks for: face name and the font list's match number.
struct FontRequest {
    char faceName[32] = {};
    uint32_t match = 0;
};

// Text attributes of painting.
struct TextBundle {
    Color color = COLOR_BLACK;
    Color backColor = COLOR_WHITE;
    uint32_t transparentCells = 1; // glyph backgrounds are left alone
    uint32_t fontId = 1;           // logical font id of the request
};

struct DisplayFonts {
    std::unique_ptr<FontInfo[]> list;
    uint32_t count = 0;
    const FontInfo *current = nullptr; // the entry of the list in use
    int32_t size = 0;                  // point size last set successfully
    FontRequest request;
    TextBundle textBundle;
};

// The entry the three passes pick for `points` (console face at that size, any fixed bitmap
// face at that size, any fixed bitmap font), or null. *fellBack is set when the third pass
// served the request.
const FontInfo *FindDisplayFont(const FontInfo *list, uint32_t count, const char *consoleFace,
                                int32_t points, bool *fellBack);

// Reads the public font list (once, at creation).
void LoadFontList(DisplayFonts *f);
// Picks the font for `points`. The error alarm sounds when the third pass served the
// request, or when nothing qualifies (then nothing changes). True if chosen.
bool ChooseDisplayFont(DisplayFonts *f, int32_t points);

// Row height h and character width of the current font; 0 while there is none.
inline int32_t RowHeight(const DisplayFonts &f) {
    return f.current ? f.current->maxBaselineExt : 0;
}
inline int32_t CharWidth(const DisplayFonts &f) {
    return f.current ? f.current->avgCharWidth : 0;
}
