// Where the display window's rows meet the ring's lines: the one place that maps a row of the
// window to a line and a row of it, a point to a byte of a line, and back, and that counts the
// rows of the lines (one a line when long lines are cut, as many as each needs when they
// wrap). Rows of the window count up from 0 at the bottom edge.
#pragma once

#include "display/line_wrap.h"
#include "display/scrollback.h"
#include "display/view.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A row of a line: the slot of the line and which of its rows (0 its first).
struct LineRow {
    uint32_t slot = 0;
    uint32_t row = 0;
    bool operator==(const LineRow &) const = default;
};

// The view's layout for the preferences and cells as they are now; true when it changed, and
// with it the rows of every line (the caller repaints).
bool SetRowLayout(DisplayView *v, const RowLayout &layout);
// The cells of the line in slot s: finished unless it is the newest line still without its
// line feed, whose incomplete last character is held back.
CellOptions CellsOfSlot(const DisplayView &v, uint32_t s);
// Rows the line in slot s takes; a slot without a line is one blank row.
uint32_t RowsOfSlot(const DisplayView &v, uint32_t s);
// Where each row of the line in slot s begins in its shown text (one row when lines are cut).
std::vector<WrapRow> RowStarts(const DisplayView &v, uint32_t s);
// The last row of the line in slot s.
inline LineRow LastRowOf(const DisplayView &v, uint32_t s) {
    return {s, RowsOfSlot(v, s) - 1};
}
// The row n rows older (toward the ring's oldest line) or newer than r; past the ring's lines a
// slot without a line is one row.
LineRow RowsBack(const DisplayView &v, LineRow r, uint64_t n);
LineRow RowsOn(const DisplayView &v, LineRow r, uint64_t n);
// Rows from `older` on to `newer`, `newer` not counted: 0 when they are the same row.
uint64_t RowsBetween(const DisplayView &v, LineRow older, LineRow newer);

// The slot on row `row` of a view whose lowest row shows the line in slot `bottom`, each line
// a row (lines cut at the edge); a negative row (below the window) names the newer slots.
inline uint32_t SlotOnRow(uint32_t bottom, int32_t row) {
    return row >= 0 ? SlotMinus(bottom, uint32_t(row)) : SlotPlus(bottom, uint32_t(-row));
}
// The lowest row of the view as it is now.
inline LineRow BottomOf(const DisplayView &v) {
    return {v.bottom, v.bottomRow};
}
// The window rows that the line in slot s is on in a view whose lowest row is `bottom`: the
// lowest of them and how many; false when none.
bool RowsOfSlotShown(const DisplayView &v, LineRow bottom, uint32_t s, uint32_t *lowest,
                     uint32_t *count);

// The row drawn lowest on the screen: the view as of the last flush, which paints, clicks and
// presses work on until the next one.
LineRow ShownBottomRow(const DisplayView &v);
inline uint32_t ShownBottom(const DisplayView &v) {
    return ShownBottomRow(v).slot;
}
// The window row at window y (rows count up from the bottom edge; y / h truncates toward zero
// as the window system's arithmetic does), and the line's row shown there.
int32_t RowAtY(const DisplayView &v, int32_t y);
LineRow LineRowAtY(const DisplayView &v, int32_t y);
inline uint32_t SlotAtY(const DisplayView &v, int32_t y) {
    return LineRowAtY(v, y).slot;
}
// The line and the byte of its shown text under the point (x, y) of the window, as the
// screen shows it: the first byte of the cell there; past the end of a row that the line goes
// on from, where the next row begins; past the line's last cell, its length and the columns
// beyond (as if blanks went on). A point left of the first cell is on it. False on a row
// without a line.
bool PointToLineByte(const DisplayView &v, int32_t x, int32_t y, uint32_t *slot, size_t *byte);
// The rows a view whose lowest row is `bottom` fills with lines, at most the window's.
uint32_t RowsFilled(const DisplayView &v, const Scrollback &ring, LineRow bottom);
uint32_t RowsFilled(const DisplayView &v, const Scrollback &ring, uint32_t bottom);

// All the rows the ring's lines take.
uint64_t RingRows(const DisplayView &v, const Scrollback &ring);
// The view's distance from the newest line's last row, in rows: its true place, rows that
// arrived while reviewing included.
uint32_t ViewAge(const DisplayView &v, const Scrollback &ring);
// The row `age` rows older than the newest line's last row (at most the oldest line's first).
LineRow RowAtAge(const DisplayView &v, const Scrollback &ring, uint64_t age);
// Rows of older lines above the view's top row, which a move back can bring in.
uint32_t RowsAbove(const DisplayView &v, const Scrollback &ring);
// How far back the view can be from the newest line: the ring's rows less a window.
uint32_t ViewRange(const DisplayView &v, const Scrollback &ring);
// The lowest row of a view whose top row shows the first row of the ring's oldest line.
LineRow BottomUnderOldest(const DisplayView &v, const Scrollback &ring);
