// The fm command and the end of its capture: the request for a byte dump of a structure,
// the timers that end a capture, and UM_FORMATDUMP, which prints the structure.
#pragma once

#include "core/engine_request.h"
#include "resources/timer_ids.h"

#include <cstdint>

enum class DumpStart { Started, Failed };
// The fm command: the tag (or the current structure), the capture mode, the request in the
// chosen dialect ("db ADDRESS l0SIZE\r" in the classic one) and the capture's timer. A
// dialect with lines to send once per connection sends those first, in a capture of their
// own, and the request when their answer has ended. Failed: nothing is outstanding.
DumpStart StartStructDump(const char *line);
// Whether a started dump waits for its UM_FORMATDUMP.
bool DumpPending();
// UM_FORMATDUMP's work: 1 formatted, 0 addressing error. Only called while a dump is pending
// and its request (not the once-per-connection lines) was answered.
uint32_t FormatDump();
// UM_FORMATDUMP: after the once-per-connection lines, sends the request (no answer yet; 0
// when the write failed); after the request, answers FormatDump(). A late or repeated one
// (both ends of a capture met) is dropped.
RequestAnswer HandleFormatDump(Window requester, MsgParam);
// Ticks of the two timers above.
void OnDumpCaptureTimer(Window engine, uint32_t id);
