// DisplayData: the display window's per-window record: its scrollback ring and the view of it.
#pragma once

#include "display/scrollback.h"
#include "platform/ui/paint.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Work text of one line (point-and-click) lives in a buffer of this size.
constexpr size_t kWorkBufferSize = 400;

struct FreeText {
    void operator()(char *p) const { std::free(p); }
};
using OwnedText = std::unique_ptr<char, FreeText>; // a malloc'd string with one owner

// The logical font every paint asks for: face name and the font list's match number.
struct FontRequest {
    char faceName[32];
    uint32_t match;
};

// Text attributes of painting.
struct TextBundle {
    Color color;
    Color backColor;
    uint32_t transparentCells; // glyph backgrounds are left alone
    uint32_t fontId;           // logical font id of fontRequest
};

struct DisplayData {
    // The platform runs timers and the clipboard through windows rather than a thread
    // context, so this holds the display window's own handle.
    Window uiContext;
    Window owner;
    Window parent;
    uint32_t windowId;
    int32_t fontSize;
    uint32_t reviewMode;
    uint32_t dragging;
    int32_t lastPointerY;
    Scrollback ring;
    std::unique_ptr<FontInfo[]> fontList;
    FontInfo *currentFont;
    uint32_t fontCount;
    FontRequest fontRequest;
    TextBundle textBundle;
    Rect clientRect;
    uint32_t visibleRows;
    uint32_t bottom;
    uint32_t reviewOffset;
    uint32_t markShown;
    uint32_t markFirst;
    uint32_t markLast;
    uint32_t markAnchor;
    OwnedText searchText;
    // The mouse's side of the view (scroll_view.h) and the line the last search found
    // (found_line.h).
    Window scrollBar;
    ScrollBarState scrollShown; // what the scroll bar was last set to
    uint32_t scrollTimerOn;     // appends wait for its tick to set the bar
    int32_t wheelTurn;          // part of a notch the wheel has turned so far
    uint32_t foundShown;
    uint32_t foundSlot;
    const char *foundLine; // the ring's string in foundSlot when it was found
    uint32_t foundLineCount;
    uint32_t foundNewest;
    uintptr_t foundToken; // names the input watch of this find
    OwnedText clipBlock;

    // Scrolling and painting after appends are coalesced to one per frame, so the screen
    // shows the view of the last flush until the next one: rows the view has moved up since
    // (counted up to visibleRows + 1), whether the line drawn on the lowest row then has
    // changed in place, and the slot drawn on that row.
    uint32_t pendingRows;
    uint32_t pendingLowestRow;
    uint32_t repaintTimerOn;
    uint32_t shownBottom;
};
