// The one debugger link of the process: its port under the port's lock, sending on it and
// switching its capture mode.
#include "core/link_state.h"

#include <algorithm>
#include <cassert>

LinkState g_link;

// The control block keeps its times in 16-bit hundredths of a second.
static uint16_t hundredths(int32_t value) {
    return uint16_t(std::clamp<int32_t>(value, 0, 65535));
}

bool LinkPort::open(const char *name, std::string *why) {
    LinkKind kind = LINK_FILE;
    const LinkHandle h = LinkOpen(name, &kind, why);
    if (!h)
        return false;
    attach(h, kind);
    return true;
}

void LinkPort::attach(LinkHandle h, LinkKind kind) {
    std::lock_guard lock(lock_);
    assert(handle_ == 0 && "the port holds one handle; the session closes the old one first");
    handle_ = h;
    kind_ = kind;
}

LinkHandle LinkPort::detach() {
    std::lock_guard lock(lock_);
    return handle_.exchange(0);
}

void LinkPort::close() {
    // Closed outside the lock: nobody can reach the handle any more, and a device's close
    // (which may wait for its output to drain) holds up no writer.
    if (LinkHandle h = detach())
        LinkClose(h);
}

bool LinkPort::write(const void *data, size_t n) {
    std::lock_guard lock(lock_);
    const LinkHandle h = handle_;
    return h != 0 && LinkWrite(h, data, n);
}

long LinkPort::read(LinkHandle taken, void *buf, size_t n, LinkReadProgress progress,
                    void *context) {
    return LinkRead(taken, buf, n, progress, context);
}

void LinkPort::programLine(const LineProgram &line) {
    std::lock_guard lock(lock_);
    const LinkHandle h = handle_;
    if (!h)
        return;
    // The results of the driver requests are ignored: the port is used as the driver left it.
    DeviceControlBlock &d = dcb_;
    SerialGetControlBlock(h, &d);
    d.writeTimeout = 100;
    d.readTimeout = hundredths(line.readTimeout);
    d.handshakeFlags = uint8_t((d.handshakeFlags & 0x84) | 0x01);
    d.flowFlags = uint8_t((d.flowFlags & 0x20) | 0x40);
    d.timeoutFlags = uint8_t((d.timeoutFlags & ~0x07) | 0x02);
    SerialSetControlBlock(h, d);
    SerialSetBitRate(h, line.bitRate);
    SerialSetLineControl(h, line.dataBits, line.parity, line.stopBits);
    SerialSetModemLines(h, 0x03, 0xFF);
}

void LinkPort::setReadTimeout(int32_t readTimeout) {
    std::lock_guard lock(lock_);
    dcb_.readTimeout = hundredths(readTimeout);
    if (const LinkHandle h = handle_)
        SerialSetControlBlock(h, dcb_);
}

DeviceControlBlock LinkPort::controlBlock() const {
    std::lock_guard lock(lock_);
    return dcb_;
}

std::string LinkPort::writeFailure() const {
    std::lock_guard lock(lock_);
    return LinkWriteFailure(handle_);
}

std::string LinkPort::readFailure() const {
    std::lock_guard lock(lock_);
    return LinkReadFailure(handle_);
}

uint32_t SetCaptureMode(uint32_t mode) {
    g_link.captureMode = mode;
    const int32_t timeout = mode == CAPTURE_NONE ? g_link.readTimeout : g_link.dumpTimeout;
    if (g_link.port.kind() == LINK_SERIAL)
        g_link.port.setReadTimeout(timeout);
    return 1;
}

bool LinkSend(const void *data, size_t n) {
    return g_link.port.write(data, n);
}

void PublishLineTimings(int32_t comTimeout, int32_t comSpecialTimeout, int32_t bufferLength) {
    g_link.readTimeout = comTimeout;
    g_link.dumpTimeout = comSpecialTimeout;
    g_link.readLength = bufferLength;
}

size_t ReadLength() {
    return size_t(std::clamp<int32_t>(g_link.readLength, 1, int32_t(MAX_READ_LENGTH)));
}
