// The serial devices offered in the port list: stable by-id names, USB adapters, live UARTs.
#include "platform/os/link_device.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <glob.h>
#include <linux/serial.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> globPaths(const char *pattern) {
    std::vector<std::string> out;
    glob_t g{};
    if (::glob(pattern, 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i)
            out.emplace_back(g.gl_pathv[i]);
    ::globfree(&g);
    return out;
}

// ttyS2 before ttyS10: compare the trailing numbers as numbers.
bool naturalLess(const std::string &a, const std::string &b) {
    auto split = [](const std::string &s) {
        size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])))
            --i;
        long n = i < s.size() ? std::strtol(s.c_str() + i, nullptr, 10) : -1;
        return std::make_pair(s.substr(0, i), n);
    };
    return split(a) < split(b);
}

std::string realPath(const std::string &p) {
    char buf[PATH_MAX];
    return ::realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// Every ttyS node exists whether or not a UART sits behind it; only those the driver knows
// as a real port type (or, without that request, that take terminal settings) are offered.
bool uartAnswers(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY; // held exclusively by someone: it is real
    bool real;
    serial_struct ss{};
    if (::ioctl(fd, TIOCGSERIAL, &ss) == 0) {
        real = ss.type != PORT_UNKNOWN;
    } else {
        termios t;
        real = ::tcgetattr(fd, &t) == 0;
    }
    ::close(fd);
    return real;
}

} // namespace

size_t ListSerialDevices(std::string *out, size_t max) {
    std::vector<std::string> found;
    std::set<std::string> targets;
    for (auto &p : globPaths("/dev/serial/by-id/*")) {
        targets.insert(realPath(p));
        found.push_back(p);
    }
    for (const char *pattern : {"/dev/ttyUSB*", "/dev/ttyACM*"}) {
        auto list = globPaths(pattern);
        std::sort(list.begin(), list.end(), naturalLess);
        for (auto &p : list)
            if (!targets.count(p)) // already offered under its stable name
                found.push_back(p);
    }
    auto uarts = globPaths("/dev/ttyS*");
    std::sort(uarts.begin(), uarts.end(), naturalLess);
    for (auto &p : uarts)
        if (!targets.count(p) && uartAnswers(p))
            found.push_back(p);
    size_t n = std::min(found.size(), max);
    for (size_t i = 0; out && i < n; ++i)
        out[i] = found[i];
    return out ? n : found.size();
}
