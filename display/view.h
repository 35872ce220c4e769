// The view: which of the ring's lines the display window's rows show, review mode holding it
// where the user put it, and the rows that appends moved it by since the screen last showed it.
// How rows map to lines is view_rows.h, what the window repaints view_update.h, how the view
// moves view_moves.h; the owner's notice of review mode coming and going is review.h's.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>

struct DisplayView {
    // The window the rows are painted in, 0 for a view without one; its rectangle as of the
    // last resize, the height of a row and the whole rows that fit.
    Window window = 0;
    Rect clientRect;
    int32_t rowHeight = 0;
    uint32_t visibleRows = 0;

    uint32_t reviewMode = 0;   // the view stays where the user put it
    uint32_t bottom = 0;       // slot of the line on the lowest row
    uint32_t reviewOffset = 0; // lines the user moved the view back (arrivals not counted)

    // Scrolling and painting after appends are coalesced to one per frame, so the screen
    // shows the view of the last flush until the next one: rows the view has moved up since
    // (counted up to visibleRows + 1), whether the line drawn on the lowest row then has
    // changed in place, and the slot drawn on that row.
    uint32_t pendingRows = 0;
    uint32_t pendingLowestRow = 0;
    uint32_t shownBottom = 0;
    uint32_t repaintTimerOn = 0;
};

// How an append moved the view: rows it went up by (a new line outside review mode, or a
// reviewed view pushed on because its oldest line was overwritten), and whether the line
// drawn on the lowest row of the screen changed in place.
struct ViewMove {
    uint32_t rowsUp = 0;
    bool lowestChanged = false;
};

// The window the rows are painted in, at its creation, before it has a font.
void AttachView(DisplayView *v, Window window, const Rect &clientRect);
// The window's rectangle and the row height of its font: the rows that fit follow from them.
void SetViewArea(DisplayView *v, const Rect &clientRect, int32_t rowHeight);
// Whole rows of `rowHeight` that fit in `clientRect`.
uint32_t FittingRows(const Rect &clientRect, int32_t rowHeight);
