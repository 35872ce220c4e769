// UM_PARSEHEADERS: loading the structure layouts from the make output file, with the listing
// reader or the declaration parser, and reporting where a failed load stopped.
#pragma once

#include "core/engine_request.h"

#include <cstddef>
#include <cstdint>

// The load itself: 1 layouts loaded (the struct list refilled), 0 failed (the list emptied;
// during start-up also UM_PARSEERROR and menu item 341 disabled).
uint32_t LoadLayouts();
// UM_PARSEHEADERS: answers LoadLayouts().
RequestAnswer HandleParseHeaders(Window requester, MsgParam);
// The line counter and the make output file name, for the alerts of a failed load; false
// when the last load did not fail.
bool LastParseError(int *line, char *file, size_t size);
