// The fm command and the end of its capture: the request for a byte dump of a structure,
// the timers that end a capture, and UM_FORMATDUMP, which prints the structure.
#pragma once

#include "core/engine_request.h"
#include "resources/timer_ids.h"

#include "settings/preferences.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class DumpStart { Started, Failed };
// The fm command: the tag (or the current structure), the capture mode, the request in the
// chosen dialect ("db ADDRESS l0SIZE\r" in the classic one) and the capture's timer. A
// dialect with lines to send once per connection sends those first, in a capture of their
// own, and the request when their answer has ended. Failed: nothing is outstanding. The line
// may also be an fl command (structs/list_walk.h), and the words fm or fl alone repeat the last
// fm or fl that started.
DumpStart StartStructDump(const char *line);
// Forgets the fm or fl that the words alone repeat, as at the program's start.
void ForgetRepeatedDump();
// Whether a started dump waits for its UM_FORMATDUMP.
bool DumpPending();
// UM_FORMATDUMP's work: 1 formatted, 0 addressing error. Only called while a dump is pending
// and its request (not the once-per-connection lines) was answered.
uint32_t FormatDump();
// UM_FORMATDUMP: after the once-per-connection lines, sends the request (no answer yet; 0
// when the write failed); after the request, answers FormatDump(). A late or repeated one
// (both ends of a capture met) is dropped.
RequestAnswer HandleFormatDump(Window requester, MsgParam);
// A list walk's read: the capture of the answer to `request` (its carriage return included),
// after the once-per-connection lines when they are due, answered by ContinueListWalk. On a
// pipe `complete` (may be null) is asked every few milliseconds whether the answer is whole,
// and ends the capture then rather than at timer 381. False: the write failed, UM_LINKBROKEN
// is posted and nothing is outstanding.
bool StartListCapture(DumpDialect d, const std::string &request,
                      bool (*complete)(const char *text, size_t length));
// Ticks of the two timers above.
void OnDumpCaptureTimer(Window engine, uint32_t id);
