// How the display reads its lines as characters, from the preferences in force: the encoding,
// and whether control characters show in caret form (raw mode). Painting, clicks, copying,
// searching and printing count characters the same way.
#pragma once

#include "core/text_cells.h"

CellOptions DisplayCellOptions();
