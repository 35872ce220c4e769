// What the display window repaints and scrolls as its view moves, and the per-frame coalescing
// of the scrolling that appends cause.
#pragma once

#include "display/view.h"

#include <cstdint>

void RepaintAll(DisplayView *v);
// The strip of row `row`: x from 0 to the right edge, y from row * h to (row + 1) * h.
void RepaintRow(DisplayView *v, int32_t row);
// The row that slot s is on in the view as it is now, if it is on one.
void RepaintSlot(DisplayView *v, uint32_t s);
// Moves the contents up by `rows` rows (down when negative) and repaints what that uncovered.
void ScrollRows(DisplayView *v, int32_t rows);

// After an append: how the view moved. Noting it changes only what the next flush does;
// scheduling then flushes and paints at once when no frame is open, and otherwise leaves it
// to the frame's tick, so a flood is painted once a frame and a lone echo without delay.
void NoteViewMove(DisplayView *v, const ViewMove &m);
void ScheduleFlush(DisplayView *v);
void QueueViewMove(DisplayView *v, const ViewMove &m); // both
// The repaint timer's tick: what gathered during the frame is flushed and painted, or, with
// nothing gathered, the frames end until the next change.
void FrameTick(DisplayView *v);
// Ends the frames (the window goes).
void StopFrames(DisplayView *v);
// Carries out what is queued: one scroll by the rows gathered (or a whole repaint once
// they reach the visible rows), and the repaint of the line that was drawn on the lowest
// row if it changed in place, wherever that scroll took it.
void FlushView(DisplayView *v);
// Flushes what is queued and paints it now. Pointer input calls it before it looks at the
// rows, so that it acts on the view the screen shows, never on one that appends have moved
// on while their painting waits for the next frame.
void ShowViewNow(DisplayView *v);
