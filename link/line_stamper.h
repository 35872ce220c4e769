// The times put before received lines: each line of the display and the log begins with the
// local time at which its first byte was read, to the millisecond.
#pragma once

#include "core/display_messages.h"
#include "platform/os/clock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "[HH:MM:SS.mmm] ", the form of every stamp.
constexpr size_t LINE_STAMP_LENGTH = LINE_STAMP_BYTES;

struct LineStamper {
    bool atLineStart = true; // the next byte begins a line
};

// Appends the n bytes of one read to `out`, with the stamp of `now` before each byte that
// begins a line. A line begun in an earlier read keeps that read's stamp. With `stampsAt`, the
// offset in `out` of each stamp put in is appended to it.
void StampLines(LineStamper &s, const char *in, size_t n, const TimeOfDay &now, std::string *out,
                std::vector<uint32_t> *stampsAt = nullptr);
// Writes the stamp of `t` (LINE_STAMP_LENGTH characters and a terminating zero) into `out`.
void FormatLineStamp(const TimeOfDay &t, char out[LINE_STAMP_LENGTH + 1]);

// Where the receive thread takes the time of a read from; tests put a fixed clock here.
// nullptr puts the local clock back.
using LineClock = TimeOfDay (*)();
void SetLineClock(LineClock clock);
TimeOfDay LineClockNow();
