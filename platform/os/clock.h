// The wall clock as the user reads it: the local time of day, for the times put before
// received lines.
#pragma once

#include <cstdint>

struct TimeOfDay {
    uint8_t hour = 0, minute = 0, second = 0;
    uint16_t millisecond = 0;
};

// Now, in the local time zone (TZ as the system sets it).
TimeOfDay LocalTimeNow();
