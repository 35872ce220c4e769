// Entry point through which command dispatch hands an fm line to structure formatting.
#pragma once

#include "core/engine_request.h"

// Starts the structure dump for an fm line (first word fm..., formatting on, an address).
// true: the line was taken, and *answer is how UM_SENDLINE is answered: later when the dump
// started (its UM_FORMATDUMP answers), now with 0 when it failed. false: nothing was done
// and the line goes on as a plain line.
bool StructDumpStart(const char *line, Window requester, RequestAnswer *answer);
