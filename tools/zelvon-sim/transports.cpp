// The links a session is served on: a pseudo-terminal, a Unix socket (a pipe name is one), TCP.
#include "tools/zelvon-sim/transports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads the current flags first and adds to them, because F_SETFL replaces the whole set.
void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void Announce(const std::string &where) {
    std::printf("%s\n", where.c_str());
    // Standard output is fully buffered when it is a pipe, so without the flush a program waiting
    // for this line would not see it while we serve.
    std::fflush(stdout);
}

// Serves one client at a time: run() returns before the next accept, and clients that connect
// meanwhile wait in the listen backlog.
int ServeListener(int listener, const SessionOptions &options) {
    while (!StopRequested()) {
        pollfd p{listener, POLLIN, 0};
        // The timeout bounds the wait for a stop request to half a second when nobody connects; a
        // signal that interrupts the poll also leads back to the loop's check.
        int rc = ::poll(&p, 1, 500);
        if (rc <= 0)
            continue;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        Session(fd, options).run();
        ::close(fd);
    }
    return 0;
}

} // namespace

int ServePty(const SessionOptions &options) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave can be opened only after grantpt and unlockpt have succeeded, in that order.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("zelvon-sim: pty");
        return 1;
    }
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0)
        return 1;
    // Holding the slave keeps the master readable across clients, and raw settings keep the
    // line discipline from echoing our own output back at us before a client sets them.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t;
    if (slave >= 0 && ::tcgetattr(slave, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
    }
    SetNonBlocking(master);
    // Comes after the raw settings, so a client that opens the slave on seeing its name finds them
    // in place.
    Announce(name);
    Session(master, options).run();
    if (slave >= 0)
        ::close(slave);
    ::close(master);
    return 0;
}

int ServeUnixSocket(const std::string &path, const SessionOptions &options) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path exactly as long as sun_path is refused too, since the terminating null copied below
    // needs the last byte.
    if (path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "zelvon-sim: socket path too long\n");
        return 1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 4) != 0) {
        std::perror("zelvon-sim: socket");
        return 1;
    }
    Announce(path);
    int rc = ServeListener(fd, options);
    ::close(fd);
    ::unlink(path.c_str());
    return rc;
}

int ServeTcp(int port, const SessionOptions &options) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The cast wraps an out-of-range port, 65536 to 0 for instance, but the range check below
    // stops before bind can use it.
    addr.sin_port = htons(uint16_t(port));
    socklen_t len = sizeof addr;
    if (port < 0 || port > 65535 || fd < 0 ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        std::perror("zelvon-sim: tcp");
        return 1;
    }
    Announce("tcp:127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
    int rc = ServeListener(fd, options);
    ::close(fd);
    return rc;
}

bool PipeSocketPath(const std::string &name, std::string *path) {
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset. User 1000 then gets /tmp/zelvon-1000.
    std::string dir = xdg && *xdg ? xdg : "/tmp/zelvon-" + std::to_string(::geteuid());
    if (!(xdg && *xdg)) {
        ::mkdir(dir.c_str(), 0700);
        struct stat st;
        // The mkdir result is ignored because the folder may exist already; what counts is what is
        // there now. lstat does not follow a symbolic link, so a link fails the directory test,
        // and a mode such as 0750 is refused.
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
            (st.st_mode & 0777) != 0700) {
            std::fprintf(stderr, "zelvon-sim: %s is not a private directory\n", dir.c_str());
            return false;
        }
    }
    *path = dir + "/" + name;
    return true;
}
