// The layout view of the struct list: a structure's members as the tables hold them, printed
// to the display without asking the debugger.
#pragma once

#include "structs/dump_format.h"
#include "structs/layout_model.h"

// The view's lines, each through sink.show: listing layouts with offset and length, parsed
// layouts with element size, count, running offset and the total length.
void FormatLayoutView(const StructEntry *s, bool listing, const LineSink &sink);
