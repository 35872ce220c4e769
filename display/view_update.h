// What the display window repaints and scrolls, and the per-frame coalescing after appends.
#pragma once

#include "display/display_data.h"

#include <cstdint>

// Row height h of the current font; 0 while there is none.
int32_t RowHeight(const DisplayData *d);
// Whole text rows that fit in clientRect.
uint32_t FittingRows(const DisplayData *d);

void RepaintAll(DisplayData *d);
// The strip of row `row`: x from 0 to the right edge, y from row * h to (row + 1) * h.
void RepaintRow(DisplayData *d, int32_t row);
// Moves the contents up by `rows` rows (down when negative) and repaints what that uncovered.
void ScrollRows(DisplayData *d, int32_t rows);

// After an append outside review mode: the view moved up by one row, or the lowest row
// changed in place. Both only take effect at the next flush.
void QueueNewRow(DisplayData *d);
void QueueLowestRow(DisplayData *d);
// Carries out what is queued: one scroll by the rows gathered (or a whole repaint once
// they reach the visible rows) and the lowest row's repaint.
void FlushView(DisplayData *d);
