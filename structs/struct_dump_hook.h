// Entry point through which command dispatch hands an fm line to structure formatting.
#pragma once

#include "platform/window.h"

// Starts the structure dump for an fm line (first word fm..., formatting on, an address).
// true: the line was taken; it either started (UM_DONE comes with UM_FORMATDUMP) or failed
// and posted its own UM_DONE (UM_SENDLINE, 0). false: the line goes on as a plain line.
bool StructDumpStart(const char *line, Window requester);
