// A printed line as runs of characters on the page's fixed-pitch grid, read as the display
// reads it.
#pragma once

#include "core/text_cells.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PrintedRun {
    uint32_t column = 0;
    std::string text; // UTF-8
    bool operator==(const PrintedRun &) const = default;
};

// The runs of one trimmed line. In Latin-1 every byte is its character, all in one run from
// column 0, as the line was always printed. In UTF-8 a stretch of ASCII is one run and every
// other character a run of its own at its column (a wide one takes two, a control in raw mode
// its caret form's two; a byte that is no part of a character is its Latin-1 one): a glyph
// that comes from another font, with another width, then moves nothing after it.
std::vector<PrintedRun> PrintedRuns(std::string_view line, CellOptions options);
