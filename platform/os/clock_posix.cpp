// LocalTimeNow on POSIX: the real-time clock through localtime_r.
#include "platform/os/clock.h"

#include <ctime>

TimeOfDay LocalTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    TimeOfDay t;
    t.hour = uint8_t(local.tm_hour);
    t.minute = uint8_t(local.tm_min);
    // A leap second reads as 60; the stamp keeps two digits either way.
    t.second = uint8_t(local.tm_sec);
    t.millisecond = uint16_t(now.tv_nsec / 1000000);
    return t;
}
