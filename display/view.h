// The view: which rows of the ring's lines the display window's rows show, review mode holding
// it where the user put it, and the rows that appends moved it by since the screen last showed
// it. A line takes one row, or with long lines wrapped as many as it needs at the window's
// width. How rows map to lines is view_rows.h, what the window repaints view_update.h, how the
// view moves view_moves.h; the owner's notice of review mode coming and going is review.h's.
#pragma once

#include "core/text_cells.h"
#include "display/scrollback.h"
#include "platform/ui/window.h"

#include <array>
#include <cstdint>

// How the view lays a line out in rows: wrapped at `columns` cells, or one row a line (cut at
// the window's edge, moved sideways by the horizontal scroll bar); the cells as the encoding
// and the escape handling make them.
struct RowLayout {
    bool wrap = false;
    CellOptions cells;
    uint32_t columns = 0; // cells a row holds; at least 1
    bool operator==(const RowLayout &o) const {
        return wrap == o.wrap && cells.encoding == o.cells.encoding && cells.raw == o.cells.raw &&
               columns == o.columns;
    }
};

// The rows each line takes, worked out when first asked and kept until its line changes (the
// ring numbers its changes) or the layout does.
struct RowCounts {
    RowLayout layout;
    std::array<uint32_t, kRingSlots> rows{};
    std::array<uint32_t, kRingSlots> of{}; // the slot's change number the count is of; 0 none
};

struct DisplayView {
    // The ring whose lines the rows show (set with the display's parts).
    const Scrollback *lines = nullptr;
    // The window the rows are painted in, 0 for a view without one; its rectangle as of the
    // last resize, the height of a row and the whole rows that fit.
    Window window = 0;
    Rect clientRect;
    int32_t rowHeight = 0;
    uint32_t visibleRows = 0;
    // Where the text of a row begins (pixels from the left edge), the width of a cell (in
    // 64ths of a pixel, as the font's glyphs stand) and the whole cells that fit after it.
    int32_t textLeft = 0;
    int32_t cellWidth64 = 0;
    uint32_t columns = 0;
    // Lines cut at the edge: the columns the view is moved to the right by.
    uint32_t sideways = 0;

    mutable RowCounts counts;

    uint32_t reviewMode = 0;   // the view stays where the user put it
    uint32_t bottom = 0;       // slot of the line on the lowest row
    uint32_t bottomRow = 0;    // which of that line's rows is on it (0 its first)
    uint32_t reviewOffset = 0; // rows the user moved the view back (arrivals not counted)

    // Scrolling and painting after appends are coalesced to one per frame, so the screen
    // shows the view of the last flush until the next one: rows the view has moved up since
    // (counted up to visibleRows + 1), how many rows from the lowest one of the screen up
    // have changed in place since (the newest line written), and the row drawn lowest then.
    uint32_t pendingRows = 0;
    uint32_t pendingLowestRow = 0;
    uint32_t shownBottom = 0;
    uint32_t shownBottomRow = 0;
    uint32_t repaintTimerOn = 0;
};

// How an append moved the view: rows it went up by (a new line outside review mode, the
// newest line wrapping onto a new row, or a reviewed view pushed on because its oldest line
// was overwritten); how many rows from the screen's lowest one up changed in place; and
// whether the screen is to be painted afresh (the newest line lost a row).
struct ViewMove {
    uint32_t rowsUp = 0;
    uint32_t changedRows = 0;
    bool whole = false;
};

// A view of the lines of `ring`, without a window yet.
inline DisplayView ViewOf(const Scrollback *ring) {
    DisplayView v;
    v.lines = ring;
    return v;
}
// The window the rows are painted in, at its creation, before it has a font.
void AttachView(DisplayView *v, Window window, const Rect &clientRect);
// The window's rectangle and the row height of its font: the rows that fit follow from them.
void SetViewArea(DisplayView *v, const Rect &clientRect, int32_t rowHeight);
// The cells of the font: where a row's text begins and a cell's width (64ths of a pixel); the
// columns that fit follow from them and the rectangle.
void SetViewCells(DisplayView *v, int32_t textLeft, int32_t cellWidth64);
// Whole rows of `rowHeight` that fit in `clientRect`.
uint32_t FittingRows(const Rect &clientRect, int32_t rowHeight);
