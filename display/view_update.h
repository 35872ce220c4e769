// What the display window repaints and scrolls, and the per-frame coalescing after appends.
#pragma once

#include "display/display_data.h"
#include "display/view_text.h"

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

// After an append: how the view moved. Noting it changes only what the next flush does;
// scheduling then flushes and paints at once when no frame is open, and otherwise leaves it
// to the frame's tick, so a flood is painted once a frame and a lone echo without delay.
void NoteViewMove(DisplayData *d, const ViewMove &m);
void ScheduleFlush(DisplayData *d);
void QueueViewMove(DisplayData *d, const ViewMove &m); // both
// The repaint timer's tick: what gathered during the frame is flushed and painted, or, with
// nothing gathered, the frames end until the next change.
void FrameTick(DisplayData *d);
// Carries out what is queued: one scroll by the rows gathered (or a whole repaint once
// they reach the visible rows), and the repaint of the line that was drawn on the lowest
// row if it changed in place, wherever that scroll took it.
void FlushView(DisplayData *d);
// Flushes what is queued and paints it now. Pointer input calls it before it looks at the
// rows, so that it acts on the view the screen shows, never on one that appends have moved
// on while their painting waits for the next frame.
void ShowViewNow(DisplayData *d);
