// The fm command and the end of its capture: the request for a byte dump of a structure,
// the timers that end a capture, and UM_FORMATDUMP, which prints the structure.
#pragma once

#include "platform/window.h"

#include <cstdint>

// Timer 381 ends a capture on a pipe, which has no read time-out. The second timer bounds a
// capture on any other link, where only a quiet line ends it: a debugger that never answers
// would otherwise leave the client disabled for good.
constexpr uint32_t TID_DUMP_CAPTURE = 381;
constexpr uint32_t TID_DUMP_ANSWER_LIMIT = 385;
constexpr uint32_t DUMP_PIPE_CAPTURE_MS = 3000;
constexpr uint32_t DUMP_ANSWER_LIMIT_MS = 10000;

enum class DumpStart { Started, Failed };
// The fm command: the tag (or the current structure), the capture mode, the request
// "db ADDRESS l0SIZE\r" and the capture's timer. Failed: nothing is outstanding.
DumpStart StartStructDump(const char *line);
// Whether a started dump waits for its UM_FORMATDUMP.
bool DumpPending();
// UM_FORMATDUMP's work: 1 formatted, 0 addressing error. Only called while a dump is pending.
uint32_t FormatDump();
// UM_FORMATDUMP: UM_DONE (UM_FORMATDUMP, result) to the requester; a late or repeated one
// (both ends of a capture met) is dropped.
void HandleFormatDump(Window requester);
// Ticks of the two timers above.
void OnDumpCaptureTimer(Window engine, uint32_t id);
