// The debugger link on POSIX: name forms, exclusive open, cancellable reads, termios mapping.
#include "platform/os/link_device.h"

#include "platform/os/failure_reason.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr uint16_t kDefaultWriteTimeout = 100; // hundredths of a second
constexpr int kIdleReadMs = 100;

// How reads and writes reach the descriptor: sockets are woken by shutdown(), everything
// else waits in poll() together with a wake-up pipe that LinkClose writes.
enum class Access { Socket, Polled };

// Why a read or write failed, beside the errno values: the peer went away, a write was not
// taken within its time-out, or the handle was closed here.
enum LinkFailure : int { kPeerGone = -1, kTimedOut = -2, kClosedHere = -3 };

struct LinkEntry {
    int fd = -1;
    int wake[2] = {-1, -1};
    Access access = Access::Polled;
    bool tty = false;
    bool regularFile = false;
    LinkMedium medium = LinkMedium::None;
    std::atomic<bool> closed{false};
    std::atomic<bool> broken{false}; // the peer went away; later writes fail
    // termios has no write time-out nor replacement characters: they live here.
    std::mutex dcbLock;
    DeviceControlBlock dcb;
    bool dcbKnown = false;
    std::atomic<int> readTimeoutMs{-1}; // -1: wait without limit
    // The last read filled its buffer: more is most likely waiting, so the next read tries
    // the descriptor before it polls.
    std::atomic<bool> lastFilled{false};
    // Why the latest write failed: an errno value or one of the LinkFailure codes.
    std::atomic<int> writeFailure{0};
    std::atomic<int> readFailure{0}; // why the read that ended the stream failed

    ~LinkEntry() {
        // Exclusive mode belongs to the terminal, not to this descriptor: on a line whose
        // other end stays open (a pseudo-terminal) it would outlive the close and refuse
        // every later open by anyone but root.
        if (fd >= 0 && tty)
            ::ioctl(fd, TIOCNXCL);
        if (fd >= 0)
            ::close(fd);
        if (wake[0] >= 0)
            ::close(wake[0]);
        if (wake[1] >= 0)
            ::close(wake[1]);
    }
};

// Handles are small integers so a stale one is detectable; an entry lives on while a reader
// or writer of another thread still holds it, which keeps its descriptor valid until then.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<LinkHandle, std::shared_ptr<LinkEntry>> entries;
    LinkHandle next = 1;
};

HandleTable &table() {
    static HandleTable t;
    return t;
}

std::shared_ptr<LinkEntry> find(LinkHandle h) {
    if (h == 0)
        return nullptr;
    auto &t = table();
    std::lock_guard g(t.lock);
    auto it = t.entries.find(h);
    return it == t.entries.end() ? nullptr : it->second;
}

LinkHandle enter(std::shared_ptr<LinkEntry> e) {
    auto &t = table();
    std::lock_guard g(t.lock);
    while (t.next == 0 || t.entries.count(t.next))
        ++t.next;
    LinkHandle h = t.next++;
    t.entries.emplace(h, std::move(e));
    return h;
}

void say(std::string *why, const std::string &text) {
    if (why)
        *why = text;
}

// The reason for errno, after the path it concerns when that is not the name the user gave
// (COM1 opens /dev/ttyS0): the alert's first line already shows that name.
void sayErrno(std::string *why, const std::string &shownPath, FailedObject object) {
    std::string reason = FailureReason(errno, object);
    say(why, shownPath.empty() ? reason : shownPath + ": " + reason);
}

bool iequalsPrefix(const char *s, const char *prefix) {
    for (; *prefix; ++s, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*s)) !=
            std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// COMn (n >= 1, any case) -> /dev/ttyS(n-1); anything else is not a COM name.
bool comDevice(const char *name, std::string *path) {
    if (!iequalsPrefix(name, "COM") || !name[3])
        return false;
    unsigned long n = 0;
    for (const char *p = name + 3; *p; ++p) {
        if (*p < '0' || *p > '9' || n > 100000)
            return false;
        n = n * 10 + unsigned(*p - '0');
    }
    if (n < 1)
        return false;
    *path = "/dev/ttyS" + std::to_string(n - 1);
    return true;
}

// The folder of \PIPE\ names. Without XDG_RUNTIME_DIR it is /tmp/zelvon-<uid>, trusted only
// when it is a real directory of mode 0700 that belongs to us (another user could have made
// it to catch what we send).
bool pipeFolder(std::string *dir, std::string *why) {
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) {
        *dir = xdg;
        return true;
    }
    *dir = "/tmp/zelvon-" + std::to_string(::geteuid());
    struct stat st;
    if (::lstat(dir->c_str(), &st) != 0) {
        sayErrno(why, *dir, FailedObject::File);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700) {
        say(why, *dir + " is not a private directory of this user (mode 0700)");
        return false;
    }
    return true;
}

// `shownPath`: the path as the reason names it, empty when it is the name the user gave.
int connectUnix(const std::string &path, const std::string &shownPath, std::string *why) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        say(why, "The socket path is too long (at most " +
                     std::to_string(sizeof addr.sun_path - 1) + " characters)");
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        sayErrno(why, "", FailedObject::Socket);
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        sayErrno(why, shownPath, FailedObject::Socket);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connects with a bounded wait so an unreachable host cannot hold the engine for minutes.
int connectTcpAddress(const addrinfo *ai) {
    int fd =
        ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0)
        return -1;
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int err = ETIMEDOUT;
        if (::poll(&p, 1, kConnectTimeoutMs) == 1) {
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        }
        rc = err == 0 ? 0 : -1;
        errno = err;
    }
    if (rc != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int one = 1; // keystrokes of direct mode go out one by one
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// tcp:HOST:PORT, where HOST may be a bracketed IPv6 address.
int connectTcp(const char *address, std::string *why) {
    std::string rest(address);
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rest.size()) {
        say(why, "Not a TCP address (expected tcp:HOST:PORT)");
        return -1;
    }
    std::string host = rest.substr(0, colon), port = rest.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    int gai = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (gai != 0) {
        say(why, std::string(host) + ": " + ::gai_strerror(gai));
        return -1;
    }
    int fd = -1;
    for (addrinfo *ai = list; ai && fd < 0; ai = ai->ai_next)
        fd = connectTcpAddress(ai);
    if (fd < 0)
        sayErrno(why, "", FailedObject::Socket);
    ::freeaddrinfo(list);
    return fd;
}

// Opens a device or file path exclusively. Devices are non-blocking so that an absent carrier
// cannot hang the open and reads and writes can wait in poll() beside the wake-up pipe.
// `shownPath` as for connectUnix; `object` says which hints fit a failure.
int openPath(const std::string &path, bool device, const std::string &shownPath,
             FailedObject object, std::string *why) {
    int flags = O_RDWR | O_NOCTTY | O_CLOEXEC | (device ? O_NONBLOCK : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        // A terminal in exclusive mode refuses everyone but root with EBUSY.
        sayErrno(why, shownPath, object);
        return -1;
    }
    if (device) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Another Zelvon (or a terminal program that locks) holds it.
            errno = EBUSY;
            sayErrno(why, shownPath, FailedObject::Device);
            ::close(fd);
            return -1;
        }
        if (::isatty(fd))
            ::ioctl(fd, TIOCEXCL);
    }
    return fd;
}

bool makeWakePipe(LinkEntry &e) {
    return ::pipe2(e.wake, O_CLOEXEC | O_NONBLOCK) == 0;
}

struct Speed {
    uint32_t bps;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// VTIME counts tenths of a second in one byte; it is set for those who look at the line with
// stty, while reads keep the stored hundredths themselves (readSerial).
cc_t vtimeFor(uint16_t hundredths) {
    unsigned tenths = hundredths / 10u;
    return cc_t(std::clamp(tenths, 1u, 255u));
}

// At the end of an ordinary file (or a device that has nothing and no time-out) a read
// waits as a quiet serial line would, so the receive loop does not spin; a close still
// ends the wait at once. False when woken by the close.
bool idleWait(LinkEntry &e) {
    pollfd p{e.wake[0], POLLIN, 0};
    int rc;
    do
        rc = ::poll(&p, 1, kIdleReadMs);
    while (rc < 0 && errno == EINTR);
    return rc == 0 && !e.closed;
}

// A serial read as the driver defines it: it ends when `n` bytes have arrived or when no
// byte has come for the read time-out, possibly with none. The descriptor is non-blocking, so
// VTIME cannot do this: poll() waits the whole time-out again after every chunk, and a burst
// without a quiet gap is therefore one read however slowly it trickles in.
long readSerial(LinkEntry &e, char *buf, size_t n, int quietMs, LinkReadProgress progress,
                void *context) {
    size_t got = 0;
    bool tryFirst = e.lastFilled.exchange(false, std::memory_order_relaxed);
    for (;;) {
        pollfd p[2] = {{e.fd, POLLIN, 0}, {e.wake[0], POLLIN, 0}};
        bool hangup = false;
        const bool unpolled = tryFirst;
        if (tryFirst) {
            // The descriptor is non-blocking: a read with nothing there fails with EAGAIN.
            // Whatever else that read meets, a poll then tells what it means.
            tryFirst = false;
            if (e.closed)
                return -1;
        } else {
            int rc = ::poll(p, 2, quietMs);
            if (rc < 0 && errno == EINTR)
                continue;
            if (rc < 0 || e.closed || (p[1].revents & POLLIN))
                return -1;
            if (rc == 0)
                return long(got); // the line has been quiet for the read time-out
            hangup = (p[0].revents & (POLLHUP | POLLERR)) != 0;
        }
        ssize_t r = ::read(e.fd, buf + got, n - got);
        if (r > 0) {
            got += size_t(r);
            if (got == n) {
                e.lastFilled.store(true, std::memory_order_relaxed);
                return long(got);
            }
            if (progress)
                progress(context, got);
            continue;
        }
        if (unpolled)
            continue;
        if (r < 0 && (errno == EINTR || errno == EAGAIN) && !hangup)
            continue;
        // What arrived before a hang-up is delivered; the next read reports the hang-up.
        if (got > 0)
            return long(got);
        if (r == 0 && !hangup)
            return idleWait(e) ? 0 : -1;
        e.readFailure = r < 0 ? errno : kPeerGone;
        e.broken = true;
        return -1;
    }
}

bool applyAttributes(int fd, const termios &t) {
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// The kind of descriptor, for LinkMediumOf. A pseudo-terminal takes a break request and does
// nothing with it, so it is told apart from a serial line by its device number: the slaves
// of Unix 98 pairs (major 136 to 143) and of the older BSD ones (major 3).
LinkMedium medium_of(int fd, bool tty) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return LinkMedium::None;
    if (S_ISSOCK(st.st_mode)) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0 &&
            addr.ss_family == AF_UNIX)
            return LinkMedium::UnixSocket;
        return LinkMedium::TcpConnection;
    }
    if (S_ISFIFO(st.st_mode))
        return LinkMedium::Fifo;
    if (S_ISREG(st.st_mode))
        return LinkMedium::File;
    if (S_ISCHR(st.st_mode) && tty) {
        const unsigned m = major(st.st_rdev);
        return (m >= 136 && m <= 143) || m == 3 ? LinkMedium::PseudoTerminal
                                                : LinkMedium::SerialLine;
    }
    return LinkMedium::OtherDevice;
}

} // namespace

LinkHandle LinkOpen(const char *name, LinkKind *kind, std::string *why) {
    if (!name || !*name) {
        say(why, "No port or pipe name is set");
        return 0;
    }
    auto e = std::make_shared<LinkEntry>();
    LinkKind k = LINK_FILE;
    std::string path;

    if (iequalsPrefix(name, "\\PIPE\\")) {
        std::string leaf(name + 6), dir;
        if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos) {
            say(why, "Not a valid pipe name (expected \\PIPE\\NAME)");
            return 0;
        }
        if (!pipeFolder(&dir, why))
            return 0;
        path = dir + "/" + leaf;
        e->fd = connectUnix(path, path, why);
        e->access = Access::Socket;
        k = LINK_PIPE;
    } else if (iequalsPrefix(name, "tcp:")) {
        e->fd = connectTcp(name + 4, why);
        e->access = Access::Socket;
        k = LINK_PIPE;
    } else {
        if (!comDevice(name, &path))
            path = name;
        const std::string shown = path == name ? "" : path;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            // A COM name stands for a serial device that is missing or kept from us.
            sayErrno(why, shown, shown.empty() ? FailedObject::File : FailedObject::Device);
            return 0;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            sayErrno(why, shown, FailedObject::File);
            return 0;
        }
        if (S_ISSOCK(st.st_mode)) {
            e->fd = connectUnix(path, shown, why);
            e->access = Access::Socket;
            k = LINK_PIPE;
        } else {
            bool device = S_ISCHR(st.st_mode);
            // A named FIFO is a pipe to the system too; it cannot be shut down, so it waits
            // in poll() like a device.
            k = device ? LINK_SERIAL : S_ISFIFO(st.st_mode) ? LINK_PIPE : LINK_FILE;
            e->fd = openPath(path, device || S_ISFIFO(st.st_mode), shown,
                             device ? FailedObject::Device : FailedObject::File, why);
            e->access = Access::Polled;
            e->tty = e->fd >= 0 && ::isatty(e->fd);
            e->regularFile = S_ISREG(st.st_mode);
        }
    }
    if (e->fd < 0)
        return 0;
    e->medium = medium_of(e->fd, e->tty);
    if (e->access == Access::Polled && !makeWakePipe(*e)) {
        sayErrno(why, "", FailedObject::File);
        return 0;
    }
    if (kind)
        *kind = k;
    return enter(std::move(e));
}

void LinkClose(LinkHandle h) {
    std::shared_ptr<LinkEntry> e;
    {
        auto &t = table();
        std::lock_guard g(t.lock);
        auto it = t.entries.find(h);
        if (it == t.entries.end())
            return;
        e = std::move(it->second);
        t.entries.erase(it);
    }
    e->closed = true;
    // Wake whoever waits on it; the descriptor itself closes when the last holder lets go.
    if (e->access == Access::Socket) {
        ::shutdown(e->fd, SHUT_RDWR);
    } else {
        char b = 1;
        [[maybe_unused]] ssize_t n = ::write(e->wake[1], &b, 1);
    }
}

long LinkRead(LinkHandle h, void *buf, size_t n, LinkReadProgress progress, void *context) {
    auto e = find(h);
    if (!e || e->closed)
        return -1;
    if (n == 0)
        return 0;
    if (e->access == Access::Socket) {
        ssize_t got;
        do
            got = ::read(e->fd, buf, n);
        while (got < 0 && errno == EINTR);
        if (got <= 0 || e->closed) {
            e->readFailure = e->closed ? kClosedHere : got < 0 ? errno : kPeerGone;
            e->broken = true;
            return -1;
        }
        return long(got);
    }
    const int readTimeoutMs = e->readTimeoutMs.load();
    if (e->tty && readTimeoutMs >= 0)
        return readSerial(*e, static_cast<char *>(buf), n, readTimeoutMs, progress, context);
    // Pipes, and a line whose read time-out was never set, end a read when data is there.
    bool tryFirst = e->lastFilled.exchange(false, std::memory_order_relaxed);
    for (;;) {
        pollfd p[2] = {{e->fd, POLLIN, 0}, {e->wake[0], POLLIN, 0}};
        bool hangup = false;
        const bool unpolled = tryFirst && !e->regularFile;
        if (unpolled) {
            tryFirst = false;
            if (e->closed)
                return -1;
        } else {
            int rc = ::poll(p, 2, e->regularFile ? 0 : readTimeoutMs);
            if (rc < 0 && errno == EINTR)
                continue;
            if (rc < 0 || e->closed || (p[1].revents & POLLIN))
                return -1;
            if (rc == 0)
                return 0; // the read time-out passed with nothing received
            hangup = (p[0].revents & (POLLHUP | POLLERR)) != 0;
        }
        ssize_t got = ::read(e->fd, buf, n);
        if (got > 0) {
            if (size_t(got) == n)
                e->lastFilled.store(true, std::memory_order_relaxed);
            return long(got);
        }
        if (unpolled)
            continue;
        if (got < 0 && (errno == EINTR || errno == EAGAIN) && !hangup)
            continue;
        if (got == 0 && !hangup)
            return idleWait(*e) ? 0 : -1;
        // A hung-up pseudo-terminal reports EIO or end of stream; a device error ends it too.
        e->readFailure = got < 0 ? errno : kPeerGone;
        e->broken = true;
        return -1;
    }
}

namespace {

// Records why a write failed, for LinkWriteFailure; returns false for the caller to return.
bool writeFailed(LinkEntry &e, int failure) {
    e.writeFailure = failure;
    return false;
}

} // namespace

bool LinkWrite(LinkHandle h, const void *buf, size_t n) {
    auto e = find(h);
    if (!e)
        return false;
    if (e->closed || e->broken)
        return writeFailed(*e, e->closed ? kClosedHere : kPeerGone);
    const char *p = static_cast<const char *>(buf);
    int limitMs;
    {
        std::lock_guard g(e->dcbLock);
        uint16_t wt = e->dcbKnown ? e->dcb.writeTimeout : kDefaultWriteTimeout;
        limitMs = wt ? int(wt) * 10 : kDefaultWriteTimeout * 10;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    auto msLeft = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   deadline - std::chrono::steady_clock::now())
            .count();
    };
    if (e->access == Access::Socket) {
        // A peer that stops reading fills the socket; the write waits for room within the
        // write time-out, as a serial line's does, so no writer is held for longer.
        while (n > 0) {
            ssize_t put = ::send(e->fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !e->closed) {
                const auto left = msLeft();
                if (left <= 0)
                    return writeFailed(*e, kTimedOut);
                // A close shuts the socket down, which ends this wait too.
                pollfd q{e->fd, POLLOUT, 0};
                if (::poll(&q, 1, int(left)) < 0 && errno != EINTR)
                    return writeFailed(*e, errno);
                continue;
            }
            if (put <= 0 || e->closed) {
                const int error = put < 0 ? errno : 0;
                e->broken = true;
                return writeFailed(*e, e->closed ? kClosedHere : error ? error : kPeerGone);
            }
            p += put;
            n -= size_t(put);
        }
        return true;
    }
    while (n > 0) {
        ssize_t put = ::write(e->fd, p, n);
        if (put > 0) {
            p += put;
            n -= size_t(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno != EAGAIN) {
            const int error = errno;
            if (error == EIO || error == EPIPE)
                e->broken = true;
            return writeFailed(*e, error);
        }
        // The line does not take more now: wait within the write time-out, or for a close.
        const auto left = msLeft();
        if (left <= 0)
            return writeFailed(*e, kTimedOut);
        pollfd q[2] = {{e->fd, POLLOUT, 0}, {e->wake[0], POLLIN, 0}};
        int rc = ::poll(q, 2, int(left));
        if (rc < 0 && errno != EINTR)
            return writeFailed(*e, errno);
        if (e->closed || (q[1].revents & POLLIN))
            return writeFailed(*e, kClosedHere);
        if (q[0].revents & (POLLHUP | POLLERR)) {
            e->broken = true;
            return writeFailed(*e, kPeerGone);
        }
    }
    return true;
}

// A failed read or write in the user's terms.
static std::string failure_text(const LinkEntry &e, int failure) {
    switch (failure) {
    case 0: return "";
    case kPeerGone: return "The other end hung up, or the device was removed";
    case kTimedOut:
        return "Nothing could be written within the write time-out (is the line held by flow "
               "control?)";
    case kClosedHere: return "The link was closed";
    case EIO:
    case ENXIO:
    case ENODEV:
        return FailureReason(failure) + " (the other end hung up, or the device was removed)";
    default:
        return FailureReason(failure, e.access == Access::Socket ? FailedObject::Socket
                                                                 : FailedObject::File);
    }
}

std::string LinkWriteFailure(LinkHandle h) {
    auto e = h ? find(h) : nullptr;
    return e ? failure_text(*e, e->writeFailure) : "No port or pipe is open";
}

std::string LinkReadFailure(LinkHandle h) {
    auto e = h ? find(h) : nullptr;
    return e ? failure_text(*e, e->readFailure) : "No port or pipe is open";
}

bool SerialGetControlBlock(LinkHandle h, DeviceControlBlock *dcb) {
    auto e = find(h);
    termios t;
    if (!e || !dcb || !e->tty || ::tcgetattr(e->fd, &t) != 0)
        return false;
    std::lock_guard g(e->dcbLock);
    DeviceControlBlock d = e->dcb;
    if (!e->dcbKnown) {
        d.writeTimeout = kDefaultWriteTimeout;
        d.timeoutFlags = 0x02;
        int lines = 0;
        if (::ioctl(e->fd, TIOCMGET, &lines) == 0) {
            d.handshakeFlags = (lines & TIOCM_DTR) ? 0x01 : 0;
            d.flowFlags = (lines & TIOCM_RTS) ? 0x40 : 0;
        }
    }
    // The link keeps the time-out in hundredths itself; VTIME holds only tenths.
    d.readTimeout = e->dcbKnown ? e->dcb.readTimeout : uint16_t(t.c_cc[VTIME] * 10);
    d.handshakeFlags = uint8_t((d.handshakeFlags & ~0x08) | ((t.c_cflag & CRTSCTS) ? 0x08 : 0));
    d.flowFlags = uint8_t((d.flowFlags & ~0x03) | ((t.c_iflag & IXON) ? 0x01 : 0) |
                          ((t.c_iflag & IXOFF) ? 0x02 : 0));
    d.xonChar = t.c_cc[VSTART];
    d.xoffChar = t.c_cc[VSTOP];
    *dcb = d;
    return true;
}

bool SerialSetControlBlock(LinkHandle h, const DeviceControlBlock &dcb) {
    auto e = find(h);
    termios t;
    if (!e || !e->tty || ::tcgetattr(e->fd, &t) != 0)
        return false;
    // Raw bytes both ways; the character size, parity and stop bits belong to the line
    // control and stay as they are.
    t.c_iflag &=
        ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL; // no sensitivity to DCD or DSR
    t.c_cflag &= ~tcflag_t(CRTSCTS);
    if (dcb.flowFlags & 0x01)
        t.c_iflag |= IXON;
    if (dcb.flowFlags & 0x02)
        t.c_iflag |= IXOFF;
    if ((dcb.handshakeFlags & 0x08) || (dcb.flowFlags & 0xC0) == 0x80)
        t.c_cflag |= CRTSCTS;
    t.c_cc[VSTART] = dcb.xonChar;
    t.c_cc[VSTOP] = dcb.xoffChar;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = vtimeFor(dcb.readTimeout);
    bool ok = applyAttributes(e->fd, t);
    {
        std::lock_guard g(e->dcbLock);
        e->dcb = dcb;
        e->dcbKnown = true;
    }
    // poll() stands in for the driver's timer, in the hundredths stored. Zero would make an
    // idle line's reads return at once and the receive loop spin, so the shortest is one.
    e->readTimeoutMs = std::max<int>(dcb.readTimeout, 1) * 10;
    return ok;
}

bool SerialBitRateSupported(uint32_t bitsPerSecond) {
    return std::any_of(std::begin(kSpeeds), std::end(kSpeeds),
                       [&](const Speed &s) { return s.bps == bitsPerSecond; });
}

bool SerialSetBitRate(LinkHandle h, uint32_t bitsPerSecond) {
    auto e = find(h);
    termios t;
    if (!e || !e->tty || ::tcgetattr(e->fd, &t) != 0)
        return false;
    auto it = std::find_if(std::begin(kSpeeds), std::end(kSpeeds),
                           [&](const Speed &s) { return s.bps == bitsPerSecond; });
    if (it == std::end(kSpeeds))
        return false;
    if (::cfsetspeed(&t, it->code) != 0)
        return false;
    return applyAttributes(e->fd, t);
}

bool SerialSetLineControl(LinkHandle h, uint8_t dataBits, uint8_t parity, uint8_t stopBits) {
    auto e = find(h);
    termios t;
    if (!e || !e->tty || ::tcgetattr(e->fd, &t) != 0)
        return false;
    if (dataBits < 5 || dataBits > 8 || parity > 4 || stopBits > 2)
        return false;
    constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= sizes[dataBits - 5];
    switch (parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (parity)
        t.c_iflag |= INPCK;
    else
        t.c_iflag &= ~tcflag_t(INPCK);
    // One and a half stop bits exist only with five data bits, where CSTOPB gives them.
    if (stopBits != 0)
        t.c_cflag |= CSTOPB;
    return applyAttributes(e->fd, t);
}

bool SerialSetModemLines(LinkHandle h, uint8_t onMask, uint8_t offMask) {
    auto e = find(h);
    if (!e || !e->tty)
        return false;
    int on = ((onMask & 0x01) ? TIOCM_DTR : 0) | ((onMask & 0x02) ? TIOCM_RTS : 0);
    int off = (!(offMask & 0x01) ? TIOCM_DTR : 0) | (!(offMask & 0x02) ? TIOCM_RTS : 0);
    bool ok = true;
    if (on)
        ok = ::ioctl(e->fd, TIOCMBIS, &on) == 0 && ok;
    if (off)
        ok = ::ioctl(e->fd, TIOCMBIC, &off) == 0 && ok;
    return ok;
}

LinkMedium LinkMediumOf(LinkHandle h) {
    auto e = find(h);
    return e && !e->closed ? e->medium : LinkMedium::None;
}

bool SerialSendBreak(LinkHandle h) {
    auto e = find(h);
    if (!e || e->closed || e->medium != LinkMedium::SerialLine)
        return false;
    // Duration 0 is a quarter of a second on Linux.
    return ::tcsendbreak(e->fd, 0) == 0;
}

std::string ComDevicePath(const char *name) {
    std::string path;
    return comDevice(name, &path) ? path : std::string();
}
