// The times put before received lines: each line of the display and the log begins with the
// local time at which its first byte was read, to the millisecond.
#pragma once

#include "core/display_messages.h"
#include "platform/os/clock.h"

#include <cstddef>
#include <string>

// "[HH:MM:SS.mmm] ", the form of every stamp.
constexpr size_t LINE_STAMP_LENGTH = LINE_STAMP_BYTES;

struct LineStamper {
    bool atLineStart = true; // the next byte begins a line
};

// Appends the n bytes of one read to `out`, with the stamp of `now` before each byte that
// begins a line. A line begun in an earlier read keeps that read's stamp.
void StampLines(LineStamper &s, const char *in, size_t n, const TimeOfDay &now, std::string *out);
// Writes the stamp of `t` (LINE_STAMP_LENGTH characters and a terminating zero) into `out`.
void FormatLineStamp(const TimeOfDay &t, char out[LINE_STAMP_LENGTH + 1]);

// Where the receive thread takes the time of a read from; tests put a fixed clock here.
// nullptr puts the local clock back.
using LineClock = TimeOfDay (*)();
void SetLineClock(LineClock clock);
TimeOfDay LineClockNow();
