// Marking whole lines with button 1, with auto-scroll while held past the window's edge.
#pragma once

#include <cstdint>

struct DisplayData;

// Button-1 press: capture the pointer and start a one-line mark. False if capture failed.
bool MarkPress(DisplayData *d, int32_t y);
// Pointer move while dragging; past an edge the view scrolls one line.
void MarkMove(DisplayData *d, int32_t y);
// Button-1 release while dragging: the mark's final extent; capture and timer end.
void MarkRelease(DisplayData *d, int32_t y);
// Auto-scroll tick: posts a pointer move at the last y seen.
void MarkTick(DisplayData *d);
// The window goes: the auto-scroll timer of a drag stops with it.
void StopMarkTimer(DisplayData *d);
