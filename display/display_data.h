// DisplayData: the display window's per-window record, its scrollback ring and view state.
#pragma once

#include "platform/paint.h"
#include "platform/window.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t kRingSlots = 10240;
// Work text of one line (point-and-click) lives in a buffer of this size.
constexpr size_t kWorkBufferSize = 400;
// Stored lines are kept whole on the heap up to this size (text, line feed and the zero);
// what a line brings beyond it is dropped, but its line feed is always kept so the next text
// still starts a new line.
constexpr size_t kLineBytes = 65536;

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
    char *lines[kRingSlots]; // malloc'd strings, or null
    FontInfo *fontList;
    FontInfo *currentFont;
    uint32_t fontCount;
    FontRequest fontRequest;
    TextBundle textBundle;
    Rect clientRect;
    uint32_t visibleRows;
    uint32_t lineCount;
    uint32_t newest;
    uint32_t bottom;
    uint32_t reviewOffset;
    uint32_t markShown;
    uint32_t markFirst;
    uint32_t markLast;
    uint32_t markAnchor;
    char *searchText;
    char *clipBlock;

    // Kept by the ring so that continuing a long newest line costs only the new piece:
    // strlen, allocated bytes and line feeds of lines[newest].
    size_t newestLength;
    size_t newestCapacity;
    uint32_t newestLineFeeds;

    // Scrolling and painting after appends are coalesced to one per frame: rows the view
    // has moved up since the last flush, and whether the lowest row changed in place.
    uint32_t pendingRows;
    uint32_t pendingLowestRow;
    uint32_t repaintTimerOn;
};
