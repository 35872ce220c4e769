// The one debugger link of the process: its port under the port's lock, sending on it and
// switching its capture mode.
#include "core/link_state.h"

#include "core/telnet_codec.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <vector>

// Keeps the process-wide link record and the operations on it. PublishLineTimings only stores
// values; SetCaptureMode picks one of the two time-outs and hands it to a serial device.
LinkState g_link;

// One telnet connection: the handle it runs on, the name it was opened by (for its notices)
// and its protocol state under the brief lock.
struct LinkPort::TelnetLink {
    LinkHandle handle = 0;
    std::string name;
    Mutex lock;
    TelnetCodec codec;
};

// How long a break lasts where Zelvon times it itself (RFC 2217's break on and off).
constexpr unsigned kBreakMs = 250;

// The address after telnet: or rfc2217:// (either in any case), which the platform connects
// as tcp:HOST:PORT; false for any other name.
static bool telnet_address(const char *name, std::string *address) {
    for (const char *prefix : {"telnet:", "rfc2217://"}) {
        const size_t n = std::strlen(prefix);
        size_t i = 0;
        while (i < n && name[i] && std::tolower(static_cast<unsigned char>(name[i])) == prefix[i])
            ++i;
        if (i < n)
            continue;
        *address = name + n;
        // rfc2217://HOST:PORT/ as some tools write it.
        if (!address->empty() && address->back() == '/')
            address->pop_back();
        return true;
    }
    return false;
}

// The control block keeps its times in 16-bit hundredths of a second.
static uint16_t hundredths(int32_t value) {
    return uint16_t(std::clamp<int32_t>(value, 0, 65535));
}

bool LinkPort::open(const char *name, std::string *why) {
    std::string address;
    const bool telnet = telnet_address(name, &address);
    const size_t colon = address.rfind(':');
    if (telnet && (colon == std::string::npos || colon == 0 || colon + 1 == address.size())) {
        if (why)
            *why = "Not a telnet address (expected telnet:HOST:PORT or rfc2217://HOST:PORT)";
        return false;
    }
    LinkKind kind = LINK_FILE;
    const LinkHandle h = LinkOpen(telnet ? ("tcp:" + address).c_str() : name, &kind, why);
    if (!h)
        return false;
    if (!telnet) {
        attach(h, kind);
        return true;
    }
    auto t = std::make_shared<TelnetLink>();
    t->handle = h;
    t->name = name;
    const std::string opening = t->codec.start();
    // The handle and its protocol go in together: no write meets the one without the other.
    std::lock_guard lock(lock_);
    assert(handle_ == 0 && "the port holds one handle; the session closes the old one first");
    {
        std::lock_guard slot(slotLock_);
        telnet_ = std::move(t);
    }
    handle_ = h;
    kind_ = kind;
    // A write that fails here leaves a link whose reads fail too: the drop tells of it.
    LinkWrite(h, opening.data(), opening.size());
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
    {
        std::lock_guard slot(slotLock_);
        telnet_.reset();
    }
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
    if (h == 0)
        return false;
    if (!telnet_)
        return LinkWrite(h, data, n);
    std::string wire;
    {
        std::lock_guard hold(telnet_->lock);
        telnet_->codec.escape(data, n, &wire);
    }
    return LinkWrite(h, wire.data(), wire.size());
}

std::shared_ptr<LinkPort::TelnetLink> LinkPort::telnetFor(LinkHandle taken) const {
    std::lock_guard slot(slotLock_);
    return telnet_ && telnet_->handle == taken ? telnet_ : nullptr;
}

bool LinkPort::serverLine(std::string *line) const {
    std::shared_ptr<TelnetLink> t;
    {
        std::lock_guard slot(slotLock_);
        t = telnet_;
    }
    if (!t)
        return false;
    std::lock_guard hold(t->lock);
    if (!t->codec.lineReported())
        return false;
    *line = DescribeRemoteLine(t->codec.reported());
    return true;
}

bool LinkPort::writeRaw(LinkHandle taken, const std::string &bytes) {
    std::lock_guard lock(lock_);
    // Answers for a connection that has since been closed are nobody's business.
    return handle_ == taken && LinkWrite(taken, bytes.data(), bytes.size());
}

long LinkPort::read(LinkHandle taken, void *buf, size_t n, LinkReadProgress progress,
                    void *context) {
    const std::shared_ptr<TelnetLink> t = telnetFor(taken);
    if (!t)
        return LinkRead(taken, buf, n, progress, context);
    // A read that brought only commands brings no data: the reader waits for the next one,
    // as a socket's read does until something arrives.
    for (;;) {
        const long got = LinkRead(taken, buf, n);
        if (got <= 0)
            return got;
        std::string replies, notice;
        std::vector<std::string> notices;
        size_t data;
        {
            std::lock_guard hold(t->lock);
            data = t->codec.receive(static_cast<uint8_t *>(buf), size_t(got), &replies);
            while (!(notice = t->codec.takeNotice()).empty())
                notices.push_back("--- " + t->name + ": " + notice + " ---\n");
        }
        if (!replies.empty())
            writeRaw(taken, replies);
        if (const LinkNoticeSink sink = noticeSink_.load())
            for (const std::string &line : notices)
                sink(line);
        if (data > 0)
            return long(data);
    }
}

bool LinkPort::programsLine() const {
    std::lock_guard lock(lock_);
    return handle_ != 0 && (telnet_ || kind_ == LINK_SERIAL);
}

bool LinkPort::telnet() const {
    std::lock_guard lock(lock_);
    return telnet_ != nullptr;
}

void LinkPort::programLine(const LineProgram &line) {
    std::lock_guard lock(lock_);
    const LinkHandle h = handle_;
    if (!h)
        return;
    if (telnet_) {
        // DTR and RTS on and no flow control, as below on a serial line.
        const RemoteLine remote{.bitRate = line.bitRate,
                                .dataBits = line.dataBits,
                                .parity = line.parity,
                                .stopBits = line.stopBits};
        std::string out;
        {
            std::lock_guard hold(telnet_->lock);
            telnet_->codec.setLine(remote, &out);
        }
        if (!out.empty())
            LinkWrite(h, out.data(), out.size());
        return;
    }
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

// What a link is, in the alert's words, where it cannot carry a break.
static const char *why_no_break(LinkMedium medium) {
    switch (medium) {
    case LinkMedium::PseudoTerminal: return "it is a pseudo-terminal, not a serial line.";
    case LinkMedium::UnixSocket: return "it is a Unix socket, not a serial line.";
    case LinkMedium::TcpConnection:
        return "it is a plain TCP connection, not a serial line (a console server's port "
               "takes a break when named telnet:HOST:PORT).";
    case LinkMedium::Fifo: return "it is a named pipe, not a serial line.";
    case LinkMedium::File: return "it is an ordinary file, not a serial line.";
    case LinkMedium::OtherDevice: return "it is a device that is not a terminal.";
    case LinkMedium::SerialLine: return "the serial driver refused it.";
    case LinkMedium::None: break;
    }
    return "it is closed.";
}

LinkPort::BreakResult LinkPort::sendBreak(const char *after, size_t n, std::string *why) {
    std::lock_guard lock(lock_);
    const LinkHandle h = handle_;
    if (!h) {
        *why = "A break cannot be sent: no port or pipe is open.";
        return BreakResult::Refused;
    }
    if (!telnet_) {
        const LinkMedium medium = LinkMediumOf(h);
        if (medium != LinkMedium::SerialLine || !SerialSendBreak(h)) {
            *why = std::string("A break cannot be sent on this link: ") + why_no_break(medium);
            return BreakResult::Refused;
        }
        return n == 0 || LinkWrite(h, after, n) ? BreakResult::Sent : BreakResult::Failed;
    }
    std::string on, off, key;
    {
        std::lock_guard hold(telnet_->lock);
        telnet_->codec.breakCommand(true, &on);
        telnet_->codec.breakCommand(false, &off);
        telnet_->codec.escape(after, n, &key);
    }
    if (!LinkWrite(h, on.data(), on.size()))
        return BreakResult::Failed;
    // The telnet BREAK command has no end: the server makes the break as long as it does.
    if (!off.empty()) {
        SleepMs(kBreakMs);
        off += key;
        key = std::move(off);
    }
    return key.empty() || LinkWrite(h, key.data(), key.size()) ? BreakResult::Sent
                                                               : BreakResult::Failed;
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
