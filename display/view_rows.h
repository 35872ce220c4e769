// Where the display window's rows meet the ring's lines: the one place that maps a row of the
// screen to the line it shows and back, and counts the rows the ring can fill. Today a row is
// a line: row r shows the line r slots older than the one on the lowest row.
#pragma once

#include "display/scrollback.h"
#include "display/view.h"

#include <cstdint>

// The slot on row `row` of a view whose lowest row shows `bottom`; a negative row (below the
// window) names the newer slots.
inline uint32_t SlotOnRow(uint32_t bottom, int32_t row) {
    return row >= 0 ? SlotMinus(bottom, uint32_t(row)) : SlotPlus(bottom, uint32_t(-row));
}
// Whether slot s is on one of the rows of a view whose lowest row shows `bottom`; its row.
bool RowOfSlot(const DisplayView &v, uint32_t bottom, uint32_t s, uint32_t *row);

// The slot drawn on the lowest row of the screen: the view as of the last flush, which
// paints, clicks and presses work on until the next one.
inline uint32_t ShownBottom(const DisplayView &v) {
    return v.pendingRows <= v.visibleRows ? SlotMinus(v.bottom, v.pendingRows) : v.shownBottom;
}
// The row at window y (rows count up from the bottom edge; y / h truncates toward zero as
// the window system's arithmetic does), and the slot shown there.
int32_t RowAtY(const DisplayView &v, int32_t y);
uint32_t SlotAtY(const DisplayView &v, int32_t y);
// The rows a view whose lowest row shows `bottom` fills with lines, at most the window's.
uint32_t RowsFilled(const DisplayView &v, const Scrollback &ring, uint32_t bottom);

// The view's distance from the newest line in rows: its true place, lines that arrived while
// reviewing included.
inline uint32_t ViewAge(const DisplayView &v, const Scrollback &ring) {
    return ring.age(v.bottom);
}
// Rows of older lines above the view's top row, which a move back can bring in.
uint32_t RowsAbove(const DisplayView &v, const Scrollback &ring);
// How far back the view can be from the newest line: the ring's rows less a window.
uint32_t ViewRange(const DisplayView &v, const Scrollback &ring);
// The lowest row's slot of a view whose top row shows the oldest line of a full ring.
uint32_t BottomUnderOldest(const DisplayView &v, const Scrollback &ring);
