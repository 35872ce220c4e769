// The one debugger link of the process, sending on it and switching its capture mode.
#include "core/link_state.h"

#include <algorithm>

// Keeps the process-wide link record and the operations on it. PublishLineTimings only stores
// values; SetCaptureMode picks one of the two time-outs and hands it to a serial device.
LinkState g_link;

// Clamps instead of wrapping: -1 gives 0, and 70000 gives 65535, not 4464.
static uint16_t hundredths(int32_t value) {
    return uint16_t(std::clamp<int32_t>(value, 0, 65535));
}

uint32_t SetCaptureMode(uint32_t mode) {
    g_link.captureMode = mode;
    int32_t timeout = mode == CAPTURE_NONE ? g_link.readTimeout : g_link.dumpTimeout;
    if (g_link.kind == LINK_SERIAL) {
        std::lock_guard lock(g_link.dcbLock);
        g_link.dcb.readTimeout = hundredths(timeout);
        SerialSetControlBlock(g_link.handle, g_link.dcb);
    }
    return 1;
}

bool LinkSend(const void *data, size_t n) {
    // Loaded once, so the test and the write use the same handle.
    LinkHandle h = g_link.handle;
    return h != 0 && LinkWrite(h, data, n);
}

void PublishLineTimings(int32_t comTimeout, int32_t comSpecialTimeout, int32_t bufferLength) {
    g_link.readTimeout = comTimeout;
    g_link.dumpTimeout = comSpecialTimeout;
    g_link.readLength = bufferLength;
}

size_t ReadLength() {
    return size_t(std::clamp<int32_t>(g_link.readLength, 1, int32_t(MAX_READ_LENGTH)));
}
