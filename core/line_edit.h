// The newest line while it is written, with a cursor, for carriage returns that overwrite: a
// carriage return sends the cursor back to the start of the line, and what follows replaces the
// line cell for cell (the rest of the line stays), as a terminal shows a progress counter.
#pragma once

#include "core/text_attrs.h"
#include "core/text_cells.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

struct LineEdit {
    // The line so far, without its line feed, to be shown as a finished line (CellOptions
    // with `finished`): what a read cut off waits in `pending`. Its end may look like the start
    // of a character only while `pending` begins with a byte that cannot continue it.
    std::string text;
    AttrRuns runs; // its attributes (RunsValid for text)
    // Where the next write goes: the start of a cell of `text`, or its end.
    size_t cursor = 0;
    // The start of a character that the last write cut off (UTF-8 only, 1 to 3 bytes); it is
    // not in `text` until the write that completes it, so the line never shows it broken.
    std::string pending;
    TextAttr pendingAttr;
    // The encoding and whether controls show as two cells (raw); `finished` is not used.
    CellOptions options;
};

// Starts over on a line that holds `text` (an incomplete character at its end becomes
// pending) with its runs, the cursor at its end.
void LineBegin(LineEdit &e, std::string_view text, const AttrRuns &runs);
// Writes `piece` (no line feed) at the cursor and moves the cursor past it. At the end of the line
// the bytes are appended as they came. Inside the line each character replaces the cells under it:
// a wide character half covered leaves a blank in its other half, a zero-width character joins the
// cell before the cursor. A byte that is no UTF-8 written inside the line is stored as the UTF-8 of
// its Latin-1 character, which shows the same and cannot join the bytes around it into a character
// that was never sent. A character that two writes cut in two takes the attribute of the second.
void LineWrite(LineEdit &e, std::string_view piece, TextAttr attr);
// The same for a piece whose attribute begins as `start` and changes as `changes` say (offsets
// into the piece, in order), as the escape filter reports them.
void LineWrite(LineEdit &e, std::string_view piece, TextAttr start,
               std::span<const AttrChange> changes);
// A carriage return: the cursor to column 0. A character cut off before it is written as the
// bytes it has.
void LineReturn(LineEdit &e);
// The line's end (its line feed is the caller's): a character cut off at the end is written as
// the bytes it has, and the cursor moves to the end.
void LineFinish(LineEdit &e);
// The column of the cursor.
uint32_t LineCursorColumn(const LineEdit &e);
