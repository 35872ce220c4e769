// The line settings the link tests start from: 9600 bit/s, 8 data bits, no parity, one stop
// bit, the default read time-outs and read length.
#pragma once

#include "settings/user_profile.h"

namespace testkit {

inline void UseTestLineSettings() {
    g_profile.baudRate = 9600;
    g_profile.dataBits = 8;
    g_profile.parity = 0;
    g_profile.stopBits = 0;
    g_profile.comTimeout = 10;
    g_profile.comSpecialTimeout = 25;
    g_profile.bufferLength = 512;
}

} // namespace testkit
