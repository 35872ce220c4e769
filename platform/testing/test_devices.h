// Real devices for tests and benchmarks of the link: pseudo-terminals, socket servers, children.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The terminal settings of a line as the driver holds them, in plain terms.
struct LineSettingsView {
    bool raw = false;     // no canonical input, echo, signals, output processing, translation
    uint32_t bitRate = 0; // output speed in bits per second (0: not a known rate)
    int dataBits = 0;     // 5..8
    bool parity = false;  // parity generated and checked
    bool parityOdd = false;
    bool twoStopBits = false;
    bool softwareFlow = false; // XON/XOFF in either direction
    bool hardwareFlow = false; // RTS/CTS
    bool ignoreModemLines = false;
    int vmin = -1, vtime = -1;
};

// A connected byte stream end (pty master, accepted socket); closed on destruction.
class TestStream {
  public:
    TestStream() = default;
    explicit TestStream(int fd) : fd_(fd) {}
    TestStream(TestStream &&o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    TestStream &operator=(TestStream &&o) noexcept;
    ~TestStream();
    bool valid() const { return fd_ >= 0; }
    // Waits at most limitMs for data; returns bytes read, 0 at the limit, -1 at the end.
    long read(void *buf, size_t n, int limitMs);
    // Reads until `count` bytes arrived, the stream ended, or nothing came for limitMs.
    std::string readSome(size_t count, int limitMs);
    // Reads until `text` has arrived (true) or nothing new came for limitMs.
    bool readUntil(std::string *seen, const std::string &text, int limitMs);
    bool write(const void *buf, size_t n);
    bool write(const std::string &s) { return write(s.data(), s.size()); }
    void shutdownWrite(); // the peer reads end of stream, and may still write to us
    void close();

  protected:
    int fd_ = -1;
};

// A pseudo-terminal: the test holds the master, the code under test opens slavePath().
class TestPty : public TestStream {
  public:
    bool open();
    const std::string &slavePath() const { return slave_; }
    // The slave's settings, read through the master.
    bool settings(LineSettingsView *out) const;
    // Whether the slave is in exclusive mode (TIOCEXCL), which lets only root open it again.
    // Opens the slave for a moment to ask; false also when even that fails for another reason.
    bool slaveExclusive() const;
    void hangUp() { close(); } // closing the master hangs up the slave

  private:
    std::string slave_;
};

// A listening stream socket: a Unix socket at a path, or TCP on 127.0.0.1.
class TestServer {
  public:
    ~TestServer();
    bool listenUnix(const std::string &path);
    bool listenTcp(uint16_t port = 0); // 0: any free port
    uint16_t port() const { return port_; }
    // Waits at most limitMs for a client.
    TestStream accept(int limitMs);
    void close(); // stops listening and removes the socket file

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
    std::string path_;
};

// A connection to a TCP port of 127.0.0.1; invalid when nothing listens there.
TestStream ConnectLoopback(uint16_t port);

// A child process with its standard output on a pipe; terminated and reaped on destruction.
class TestChild {
  public:
    ~TestChild();
    // With `slave`, the child also has that pseudo-terminal's slave open as descriptor 3, for
    // a program told to use a terminal it did not open itself (xterm -S<slave path>/3).
    bool start(const std::vector<std::string> &argv, const TestPty *slave = nullptr);
    // Reads one line of the child's output without its line end; false at the limit or end.
    bool readLine(std::string *line, int limitMs);
    void terminate(); // SIGTERM, then waits
    int wait();       // exit status, 128 + signal for a signalled child
    int pid() const { return pid_; }

  private:
    int pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

// A named FIFO, and its reading end opened without waiting for a writer: a reader that reads
// only when the test says so, or goes away when the stream is closed.
bool MakeFifo(const std::string &path);
TestStream OpenFifoReader(const std::string &path);

// Runs argv to its end and collects its standard output and error; returns its exit status.
int RunAndCapture(const std::vector<std::string> &argv, std::string *output);
// A new private directory under the system's temporary folder.
std::string MakeTestDir();
void RemoveTestDir(const std::string &dir);
uint32_t CurrentUserId();
