// The cells a line of received text takes on the display, in UTF-8 or Latin-1: one character a
// cell, wide ones two, marks on the character before them, broken UTF-8 one byte a cell, and in
// raw mode the control characters as ^X. Painting, clicks, marks and searches count in cells.
#pragma once

#include "core/utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct CellOptions {
    TextEncoding encoding = TextEncoding::Utf8;
    // escapeSequences=raw: control characters show as two cells (ControlShown).
    bool raw = false;
    // False for the newest line while its line feed has not come: an incomplete character at
    // its end is held back (a Pending cell) until the next read completes it. A finished line
    // shows those bytes one a cell as Latin-1.
    bool finished = true;
};

enum class CellKind : uint8_t {
    Char,    // a character, `cp`; in Latin-1 every byte is one
    Byte,    // a byte that is no part of a well-formed UTF-8 sequence, shown as Latin-1 `cp`
    Control, // raw mode: the control character `cp` as the two cells of ControlShown; in
             // UTF-8 also a byte of 0x80 to 0x9F that is no part of a sequence, the C1
             // control it is in Latin-1
    Pending, // the held-back end of an unfinished line; no cell on the screen
};

struct Cell {
    uint32_t begin = 0, end = 0; // the bytes of the line the cell shows
    // Where the zero-width characters that sit on it (combining marks, joiners, variation
    // selectors) begin; `end` when it has none. They are well-formed UTF-8.
    uint32_t marks = 0;
    char32_t cp = 0;
    uint8_t width = 0; // 1 or 2; 0 for Pending only
    CellKind kind = CellKind::Char;
};

// Steps through the cells of a line. `pos` is where the next cell begins: 0, or the end of a
// cell this cursor or another one over the same line and options returned.
struct CellCursor {
    std::string_view line;
    CellOptions options;
    size_t pos = 0;
};

// The next cell, false at the end of the line. A zero-width character joins the cell before it;
// at the start of the line it has a cell of its own, 1 wide.
bool NextCell(CellCursor &c, Cell *cell);
std::vector<Cell> LineCells(std::string_view line, CellOptions options);

// The two characters a control character shows as in raw mode: ^@ to ^_ for U+0000 to U+001F,
// ^? for DEL, and for the C1 controls U+0080 to U+009F (UTF-8 only) ~@ to ~_, the letter of
// their 7-bit form (U+009B, the one-byte CSI, is ~[ as ESC [ is ^[[).
struct ControlForm {
    char first, second;
};
ControlForm ControlShown(char32_t cp);
// Whether `cp` shows in raw mode as two cells: every control but the line feed.
bool ShownAsControl(char32_t cp, TextEncoding encoding);

// Columns the line takes, the sum of its cells' widths.
uint32_t LineWidth(std::string_view line, CellOptions options);
// Where the cell that covers column `column` begins (the second column of a wide character is
// its cell too); the line's length at or beyond its width.
size_t ColumnToByte(std::string_view line, CellOptions options, uint32_t column);
// The first column of the cell that holds byte `offset`; the line's width at or beyond its end
// and inside a held-back end.
uint32_t ByteToColumn(std::string_view line, CellOptions options, size_t offset);
// Bytes at the front of the line that are each a cell of width 1 by themselves alone (the last
// of them may still carry marks): where the ASCII fast paths hand over.
size_t PlainPrefix(std::string_view line, CellOptions options);
