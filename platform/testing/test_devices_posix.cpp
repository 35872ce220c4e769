// Pseudo-terminals, socket servers and child processes that tests drive the link with.
#include "platform/testing/test_devices.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Returns poll's own result: above 0 when there is something to act on, 0 at the limit, below 0 on
// failure. A hang-up or error also counts as ready, since poll reports those unasked, so the
// caller's next read gets to see the end of the stream.
int waitReadable(int fd, int limitMs) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    do
        rc = ::poll(&p, 1, limitMs);
    while (rc < 0 && errno == EINTR);
    return rc;
}

// The B constants are codes that need not equal the speed they name, hence the table. A code that
// is not listed, B0 among them, gives 0.
uint32_t rateOf(speed_t code) {
    struct {
        speed_t code;
        uint32_t bps;
    } constexpr kRates[] = {
        {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
        {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
        {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
        {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
        {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
        {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
        {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
        {B3500000, 3500000}, {B4000000, 4000000},
    };
    for (auto &r : kRates)
        if (r.code == code)
            return r.bps;
    return 0;
}

// Folds a waitpid status into one number as shells do: exit(3) gives 3, death by SIGTERM (15)
// gives 128 + 15 = 143.
int decodeStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Builds argv for execvp before fork, so the child only calls async-signal-safe functions.
std::vector<char *> argvOf(const std::vector<std::string> &args) {
    // The pointers borrow the strings' own storage, so `args` must stay alive and unchanged until
    // the exec. The closing null is what ends the list for execvp.
    std::vector<char *> v;
    for (auto &a : args)
        v.push_back(const_cast<char *>(a.c_str()));
    v.push_back(nullptr);
    return v;
}

} // namespace

TestStream &TestStream::operator=(TestStream &&o) noexcept {
    // Without this test a self-move would close the descriptor and then lose it.
    if (this != &o) {
        close();
        fd_ = o.fd_;
        // Exactly one stream may own a descriptor. If both kept it, the second destructor would
        // close a number that may by then belong to another file.
        o.fd_ = -1;
    }
    return *this;
}

TestStream::~TestStream() {
    close();
}

void TestStream::close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second close, such as the destructor's after an explicit one, do nothing.
    fd_ = -1;
}

long TestStream::read(void *buf, size_t n, int limitMs) {
    if (fd_ < 0)
        return -1;
    for (;;) {
        int rc = waitReadable(fd_, limitMs);
        if (rc == 0)
            return 0;
        if (rc < 0)
            return -1;
        ssize_t got = ::read(fd_, buf, n);
        // The data may be gone again by the time of the read, or a signal may cut in. Neither is
        // an end, so it goes back to polling.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return got > 0 ? long(got) : -1; // EIO on a master whose slave is gone ends it too
    }
}

std::string TestStream::readSome(size_t count, int limitMs) {
    std::string out;
    char buf[65536];
    // Never asks for more than is still missing, so bytes beyond `count` stay in the stream for
    // the next read. With count 100 and 60 bytes in hand, the next read asks for at most 40. A
    // short result does not tell the limit from the end of the stream.
    while (out.size() < count) {
        long got = read(buf, std::min(sizeof buf, count - out.size()), limitMs);
        if (got <= 0)
            break;
        out.append(buf, size_t(got));
    }
    return out;
}

bool TestStream::readUntil(std::string *seen, const std::string &text, int limitMs) {
    char buf[4096];
    // Searches all that has been gathered, so a text split over two reads is still found: "O" then
    // "K" matches "OK". Text already in `seen` from an earlier call matches at once without
    // reading, and bytes that arrive behind the text are kept in `seen` too.
    while (seen->find(text) == std::string::npos) {
        long got = read(buf, sizeof buf, limitMs);
        if (got <= 0)
            return false;
        seen->append(buf, size_t(got));
    }
    return true;
}

bool TestStream::write(const void *buf, size_t n) {
    const char *p = static_cast<const char *>(buf);
    while (n > 0) {
        // MSG_NOSIGNAL turns a vanished peer into a failed call instead of a SIGPIPE that would
        // end the test. Only sockets accept send, so a pseudo-terminal master answers ENOTSOCK and
        // takes the plain write below.
        ssize_t put = ::send(fd_, p, n, MSG_NOSIGNAL);
        if (put < 0 && errno == ENOTSOCK)
            put = ::write(fd_, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        // On a non-blocking descriptor with a full buffer, waits for room in turns of up to a
        // second instead of spinning.
        if (put < 0 && errno == EAGAIN) {
            pollfd q{fd_, POLLOUT, 0};
            ::poll(&q, 1, 1000);
            continue;
        }
        if (put <= 0)
            return false;
        // A call may take only part of the data: if 4 of 10 bytes went out, the next round sends
        // the remaining 6.
        p += put;
        n -= size_t(put);
    }
    return true;
}

void TestStream::shutdownWrite() {
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_WR);
}

bool TestPty::open() {
    close();
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char name[128];
    // The slave cannot be opened until it has been unlocked, so its path is handed out only after
    // these calls succeed.
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return false;
    }
    // Until the code under test makes the slave raw, its echo would send our own bytes back.
    termios t;
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    // Stored only when every step has succeeded, so a failed open leaves the stream invalid.
    fd_ = fd;
    slave_ = name;
    return true;
}

bool TestPty::slaveExclusive() const {
    int fd = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY; // how the flag shows to everyone but root
    int exclusive = 0;
    // An open that succeeds proves nothing for root, whom the flag does not stop, so the driver is
    // asked directly.
    bool asked = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return asked && exclusive != 0;
}

// On Linux the master's terminal requests act on the slave's settings.
bool TestPty::settings(LineSettingsView *out) const {
    termios t;
    if (fd_ < 0 || ::tcgetattr(fd_, &t) != 0)
        return false;
    LineSettingsView v;
    // A single flag left on, such as ECHO, makes this false. XON/XOFF is left out of the test
    // because softwareFlow reports it separately.
    v.raw = !(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) &&
            !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK));
    v.bitRate = rateOf(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: v.dataBits = 5; break;
    case CS6: v.dataBits = 6; break;
    case CS7: v.dataBits = 7; break;
    default: v.dataBits = 8; break;
    }
    // The two parity bits are reported independently, so parityOdd says something about the line
    // only while parity is set.
    v.parity = (t.c_cflag & PARENB) != 0;
    v.parityOdd = (t.c_cflag & PARODD) != 0;
    v.twoStopBits = (t.c_cflag & CSTOPB) != 0;
    v.softwareFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
    v.hardwareFlow = (t.c_cflag & CRTSCTS) != 0;
    v.ignoreModemLines = (t.c_cflag & CLOCAL) != 0;
    v.vmin = t.c_cc[VMIN];
    v.vtime = t.c_cc[VTIME];
    *out = v;
    return true;
}

TestServer::~TestServer() {
    close();
}

bool TestServer::listenUnix(const std::string &path) {
    close();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its terminating null: with the 108-byte field of Linux, 107
    // characters fit and 108 are refused.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    // The unlink above comes first because bind fails when a file already exists at the path, for
    // instance a socket left by an earlier run.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 4) != 0) {
        close();
        return false;
    }
    // Set only once the server listens, since a non-empty path_ is what makes close() remove the
    // file.
    path_ = path;
    return true;
}

bool TestServer::listenTcp(uint16_t port) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    // Lets a test listen again on a port whose earlier connections still linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        close();
        return false;
    }
    // With port 0 the system picks the port at bind, so the number is read back from the socket,
    // in network byte order.
    port_ = ntohs(addr.sin_port);
    return true;
}

TestStream TestServer::accept(int limitMs) {
    if (fd_ < 0 || waitReadable(fd_, limitMs) <= 0)
        return TestStream();
    // A failed accept yields -1, which makes the returned stream an invalid one.
    return TestStream(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
}

void TestServer::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
}

TestStream ConnectLoopback(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        fd = -1;
    }
    return TestStream(fd);
}

TestChild::~TestChild() {
    terminate();
}

bool TestChild::start(const std::vector<std::string> &argv, const TestPty *slave) {
    // One child at a time: wait() or terminate() must have reset pid_ before another start.
    if (argv.empty() || pid_ > 0)
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    auto args = argvOf(argv);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // Its own process group, so terminate() also ends what the child started.
        ::setpgid(0, 0);
        ::dup2(fds[1], 1);
        if (slave) {
            // Opened without O_CLOEXEC on purpose: if open itself returns 3, dup2 onto the same
            // number changes nothing, and the flag would then close the terminal at the exec.
            int fd = ::open(slave->slavePath().c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0 || ::dup2(fd, 3) != 3)
                ::_exit(127);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid); // as the child does, whichever runs first
    ::close(fds[1]);
    pid_ = pid;
    out_ = fds[0];
    return true;
}

bool TestChild::readLine(std::string *line, int limitMs) {
    for (;;) {
        // One read may bring several lines or a part of one, so the surplus waits in pending_.
        // After reading "a\nb\nc", two calls return "a" and "b" without touching the pipe, and "c"
        // stays until its line end arrives.
        size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            *line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        if (out_ < 0 || waitReadable(out_, limitMs) <= 0)
            return false;
        char buf[1024];
        ssize_t got = ::read(out_, buf, sizeof buf);
        if (got <= 0)
            return false;
        pending_.append(buf, size_t(got));
    }
}

void TestChild::terminate() {
    // The negative number addresses the whole process group that start() set up. The test on pid_
    // matters, as -1 would turn into a signal to process 1.
    if (pid_ > 0)
        ::kill(-pid_, SIGTERM);
    wait();
}

int TestChild::wait() {
    int result = -1;
    if (pid_ > 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        result = decodeStatus(status);
        pid_ = -1;
    }
    // The pipe is closed only after the child has ended, because closing it earlier could kill a
    // child that is still writing with SIGPIPE. Output not yet read is dropped here, but whole
    // lines already in pending_ can still be fetched with readLine.
    if (out_ >= 0)
        ::close(out_);
    out_ = -1;
    return result;
}

int RunAndCapture(const std::vector<std::string> &argv, std::string *output) {
    if (argv.empty())
        return -1;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    auto args = argvOf(argv);
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[4096];
    ssize_t got;
    // Drains the pipe before waiting, as a child blocked on a full pipe would never exit. The end
    // of file comes only when no process holds the writing end, which is why the parent closed its
    // copy above. Text is appended to `output`, and with a null pointer it is read and discarded.
    while ((got = ::read(fds[0], buf, sizeof buf)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        if (output)
            output->append(buf, size_t(got));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return decodeStatus(status);
}

std::string MakeTestDir() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelvon-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    // On failure the result is the empty string, which RemoveTestDir ignores.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    return ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

void RemoveTestDir(const std::string &dir) {
    // The deletion is recursive, so a path without the mark that MakeTestDir puts in its names is
    // left alone.
    if (dir.empty() || dir.find("zelvon-test-") == std::string::npos)
        return;
    // The arguments go straight to the program without a shell, so spaces or wildcards in the
    // folder's name are taken literally.
    RunAndCapture({"rm", "-rf", dir}, nullptr);
}

uint32_t CurrentUserId() {
    return ::geteuid();
}

bool MakeFifo(const std::string &path) {
    // Fails when anything already exists at the path, even a FIFO.
    return ::mkfifo(path.c_str(), 0600) == 0;
}

TestStream OpenFifoReader(const std::string &path) {
    // The descriptor stays non-blocking, so a read can report EAGAIN, which TestStream::read
    // answers by polling again. A failed open gives an invalid stream.
    return TestStream(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}
