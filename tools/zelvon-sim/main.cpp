// zelvon-sim: a simulated kernel debugger on a pseudo-terminal, a Unix socket or a TCP port.
//
// It prints a prompt, echoes what it receives and runs a line at carriage return:
//   db ADDR [lLEN]  hex dump of the built-in memory image (ADDR: SEL:OFF, %LINEAR or OFF)
//   r               registers
//   flood N         N numbered lines, as fast as the link takes them
//   help            the commands
// Ctrl-C breaks in, XOFF/XON pause and resume output.
//
// With --dialect it speaks as another debugger does instead, with that debugger's prompt,
// echo, dump command, rows, errors and pager:
//   kdb     [0]kdb>   mdr ADDR COUNT, mdWcCOUNT ADDR (zero rows suppressed), set LINES N;
//                     a more> pager after LINES - 1 lines (24 at first)
//   qemu    (qemu)    xp /COUNTxb ADDR, x /COUNTxb ADDR; an echo that redraws the line
//   gdb     (gdb)     x/COUNTxb ADDR, set pagination on|off, set style enabled on|off; styled
//                     addresses and a pager after 23 lines at first
//   u-boot  =>        md.b ADDR COUNT (hexadecimal); reading unmapped memory resets the board
// In these dialects the image is also mapped at ffff888000000000 + linear address, and the
// names g_sim_task (00003000), tcb_idle (00002000), tcb_init (00002040) and ptda (00002100)
// stand for their linear addresses in gdb. Memory is mapped at linear
// 00001000-00040fff and fff00000-fff0ffff; the first 256 bytes at 00001000 hold text, and a
// small kernel lives at 00002000: two thread control blocks (TCB, 60 bytes, at 00002000 and
// 00002040) and the process's per-task data area (PTDA, 56 bytes, at 00002100), laid out as
// the structures of tests/structs/fixtures/include/kernel/sched.h. For macros to look at there
// are a chain of eight 64-byte entries at 00030000-000301ff, each beginning with the linear
// address of the next entry (0 ends it), its place in the chain and its name, and a tick
// counter at 00030400 that counts tenths of a second since the simulator started. Every other
// byte at linear address a is (a ^ (a >> 8)) & 0xff. The selector of an address does not
// matter. At 00003000 lies a struct sim_task (tools/zelvon-sim/sim_task.h) with its values.
#include "tools/zelvon-sim/sim_task.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t g_stop = 0;

enum class Dialect { Classic, Kdb, Qemu, Gdb, UBoot };

struct Options {
    enum { None, Pty, Socket, Tcp } mode = None;
    Dialect dialect = Dialect::Classic;
    bool promptSet = false;
    std::string socketPath;
    int tcpPort = -1;
    std::string prompt = "##";
    int slowMs = 0;
    int stallRows = -1; // with stallMs: a dump pauses after this many rows
    int stallMs = 0;
    std::string recordPath;
};

Options g_opt;
int g_record = -1;

constexpr size_t kMaxLine = 512;
constexpr uint32_t kDefaultDumpLength = 0x80;
constexpr uint32_t kMaxDumpLength = 0x100000;
constexpr uint64_t kMaxFlood = 100000000;
constexpr size_t kFloodBatchBytes = 64 * 1024;

const char kMemoryText[] = "Zelvon simulated kernel memory. The quick brown fox jumps over the "
                           "lazy dog; 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ. ";

// Little-endian pieces of the kernel image: a 32-bit value, a 16-bit value, a byte, a text
// in a field of fixed size.
struct Image {
    uint32_t base;
    std::vector<uint8_t> bytes;
    Image &u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Image &u16(uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    Image &u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Image &text(const char *t, size_t field) {
        for (size_t i = 0; i < field; ++i)
            bytes.push_back(i < std::strlen(t) ? uint8_t(t[i]) : 0);
        return *this;
    }
};

// struct TCB: next, ptda, stack, esp, flags, tid, slot, priority, state, sleeps, name[16],
// regs[4].
Image Tcb(uint32_t at, uint32_t next, uint32_t stack, uint16_t tid, uint8_t priority, uint8_t state,
          uint16_t sleeps, const char *name, uint32_t eax) {
    Image t{at, {}};
    t.u32(next).u32(0x00002100u).u32(stack).u32(stack + 0x0e80u).u32(0x11u);
    t.u16(tid).u16(uint16_t(tid + 2)).u8(priority).u8(state).u16(sleeps).text(name, 16);
    t.u32(eax).u32(0x0000fd2eu).u32(0x10u).u32(0xfff01234u);
    return t;
}

// struct PTDA: next, threads, pid, parent, ldt, threadcount, sem {count, owner}, module[32].
Image Ptda(uint32_t at) {
    Image p{at, {}};
    p.u32(0).u32(0x00002000u).u16(1).u16(0).u16(0x0028).u16(2).u32(1).u32(0x00002040u);
    p.text("KERNEL.EXE", 32);
    return p;
}

// The struct sim_task as this compiler lays it out.
Image SimTask(uint32_t at) {
    sim_task t;
    sim_task_fill(&t);
    const auto *p = reinterpret_cast<const uint8_t *>(&t);
    return Image{at, std::vector<uint8_t>(p, p + sizeof t)};
}

const std::vector<Image> &KernelImage() {
    static const std::vector<Image> image = {
        Tcb(0x00002000u, 0x00002040u, 0x0003f000u, 1, 0x1f, 2, 0x0a2b, "idle", 0x00001000u),
        Tcb(0x00002040u, 0, 0x0003e000u, 2, 0x10, 3, 0x0005, "init", 0x00002000u),
        Ptda(0x00002100u),
        SimTask(SIM_TASK_ADDRESS),
    };
    return image;
}

bool mapped(uint32_t a) {
    return (a >= 0x00001000u && a < 0x00041000u) || (a >= 0xfff00000u && a < 0xfff10000u);
}

// The other dialects' 64-bit addresses: the image at its linear addresses and once more at
// the kernel's direct map.
constexpr uint64_t kDirectMap = 0xffff888000000000ull;

bool linearOf(uint64_t a, uint32_t *linear) {
    if (a <= UINT32_MAX)
        *linear = uint32_t(a);
    else if (a >= kDirectMap && a - kDirectMap <= UINT32_MAX)
        *linear = uint32_t(a - kDirectMap);
    else
        return false;
    return true;
}

constexpr uint32_t kChainBase = 0x00030000u, kChainStride = 0x40u, kTicks = 0x00030400u;
// The entries' slots in the order the chain links them.
constexpr uint32_t kChainOrder[] = {0, 5, 2, 7, 1, 4, 6, 3};
const char *const kChainNames[] = {"idle",   "init",  "pager", "netd",
                                   "logger", "shell", "timer", "sched"};
const Clock::time_point kStarted = Clock::now();

bool chainByte(uint32_t a, uint8_t *v) {
    if (a < kChainBase || a >= kChainBase + 8 * kChainStride ||
        (a - kChainBase) % kChainStride >= 24)
        return false;
    uint32_t slot = (a - kChainBase) / kChainStride, at = (a - kChainBase) % kChainStride;
    uint32_t place = uint32_t(std::find(kChainOrder, kChainOrder + 8, slot) - kChainOrder);
    uint32_t next = place + 1 < 8 ? kChainBase + kChainOrder[place + 1] * kChainStride : 0;
    if (at < 8) {
        uint32_t word = at < 4 ? next : place + 1;
        *v = uint8_t(word >> (8 * (at % 4)));
    } else {
        const char *name = kChainNames[slot];
        *v = at - 8 < std::strlen(name) ? uint8_t(name[at - 8]) : 0;
    }
    return true;
}

uint8_t byteAt(uint32_t a) {
    uint8_t v;
    if (chainByte(a, &v))
        return v;
    if (a >= kTicks && a < kTicks + 4) {
        auto tenths =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStarted).count() /
            100;
        return uint8_t(uint32_t(tenths) >> (8 * (a - kTicks)));
    }
    if (a >= 0x1000u && a < 0x1100u)
        return uint8_t(kMemoryText[(a - 0x1000u) % (sizeof kMemoryText - 1)]);
    for (const Image &block : KernelImage())
        if (a >= block.base && a - block.base < block.bytes.size())
            return block.bytes[a - block.base];
    return uint8_t((a ^ (a >> 8)) & 0xffu);
}

std::string format(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return std::string(buf, size_t(std::max(0, std::min(n, int(sizeof buf) - 1))));
}

// A byte at a 64-bit address; false when nothing is mapped there.
bool read64(uint64_t a, uint8_t *v) {
    uint32_t linear = 0;
    if (!linearOf(a, &linear) || !mapped(linear))
        return false;
    *v = byteAt(linear);
    return true;
}

// A number as C reads it (0x hexadecimal, a leading 0 octal, else decimal) that must be
// whole; with `hexFallback`, a word of hexadecimal digits too, as kdb reads one.
bool parseNumber(const std::string &s, uint64_t *value, bool hexFallback) {
    if (s.empty() || s.size() > 18)
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (*end == '\0' && errno == 0 && end != s.c_str() && s[0] != '-' && s[0] != '+') {
        *value = v;
        return true;
    }
    if (!hexFallback)
        return false;
    v = std::strtoull(s.c_str(), &end, 16);
    if (*end || end == s.c_str() || s[0] == '-' || s[0] == '+')
        return false;
    *value = v;
    return true;
}

bool parseHex(const std::string &s, uint32_t *value) {
    if (s.empty() || s.size() > 8)
        return false;
    char *end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (*end)
        return false;
    *value = uint32_t(v);
    return true;
}

// One served connection: what came in, what waits to go out, and the flood still owed.
class Session {
  public:
    explicit Session(int fd) : fd_(fd) {}

    // Serves until the peer goes away (false) or the simulator is stopped (true).
    bool run(bool greet) {
        if (greet && g_opt.dialect == Dialect::Qemu)
            queue("QEMU 7.2.0 monitor - type 'help' for more information\r\n");
        if (greet)
            queue(g_opt.prompt);
        while (!g_stop) {
            refill();
            bool ready = !paused_ && !out_.empty() && Clock::now() >= readyAt_;
            int timeout = 500;
            if (!paused_ && !out_.empty() && !ready)
                timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(readyAt_ -
                                                                                    Clock::now())
                                  .count()) +
                          1;
            pollfd p{fd_, short(POLLIN | (ready ? POLLOUT : 0)), 0};
            int rc = ::poll(&p, 1, timeout);
            if (rc < 0 && errno == EINTR)
                continue;
            if (rc < 0)
                return false;
            if (p.revents & POLLIN) {
                if (!receive())
                    return false;
            } else if (p.revents & (POLLHUP | POLLERR)) {
                return false;
            }
            if ((p.revents & POLLOUT) && !send())
                return false;
        }
        return true;
    }

  private:
    struct Item {
        std::string text;
        int delayMs = 0; // pause before this item goes out
    };

    void queue(std::string text, int delayMs = 0) {
        if (out_.empty())
            readyAt_ = Clock::now() + std::chrono::milliseconds(delayMs);
        out_.push_back({std::move(text), delayMs});
    }

    bool receive() {
        char buf[4096];
        ssize_t got = ::read(fd_, buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return true;
        if (got <= 0)
            return false;
        if (g_record >= 0) [[maybe_unused]]
            ssize_t w = ::write(g_record, buf, size_t(got));
        for (ssize_t i = 0; i < got; ++i)
            take(static_cast<unsigned char>(buf[i]));
        return true;
    }

    void take(unsigned char c) {
        if (!paged_.empty() && c != 0x03 && c != 0x11 && c != 0x13) {
            pagerKey(c);
            return;
        }
        switch (c) {
        case 0x13: paused_ = true; return;
        case 0x11:
            paused_ = false;
            readyAt_ = Clock::now();
            return;
        case 0x03: breakIn(); return;
        case '\r':
            queue("\r\n");
            execute(line_);
            line_.clear();
            return;
        case '\b':
        case 0x7f:
            if (!line_.empty()) {
                const size_t before = line_.size();
                line_.pop_back();
                echo(before, "\b \b");
            }
            return;
        default:
            if (c >= 0x20 && c < 0x7f && line_.size() < kMaxLine) {
                const size_t before = line_.size();
                line_.push_back(char(c));
                echo(before, std::string(1, char(c)));
            }
            return;
        }
    }

    // QEMU's monitor redraws the whole line at each key: the cursor back over what it showed,
    // the line, and an erase to its end.
    void echo(size_t before, const std::string &plain) {
        if (g_opt.dialect != Dialect::Qemu) {
            queue(plain);
            return;
        }
        std::string redraw;
        for (size_t i = 0; i < before; ++i)
            redraw += "\033[D";
        queue(redraw + line_ + "\033[K");
    }

    // Output that a pager holds: the lines after the first page wait for a key.
    void paged(std::vector<std::string> lines) {
        const size_t page = pageLines_ == 0 ? SIZE_MAX : pageLines_ - 1;
        size_t i = 0;
        for (; i < lines.size() && i < page; ++i)
            queue(lines[i], g_opt.slowMs);
        paged_.assign(lines.begin() + long(i), lines.end());
        if (paged_.empty())
            queue(g_opt.prompt);
        else
            queue(pagerPrompt());
    }

    std::string pagerPrompt() const {
        return g_opt.dialect == Dialect::Gdb
                   ? "--Type <RET> for more, q to quit, c to continue without paging--"
                   : "more> ";
    }

    void pagerKey(unsigned char c) {
        size_t take = pageLines_ > 1 ? pageLines_ - 1 : 1;
        const bool gdb = g_opt.dialect == Dialect::Gdb;
        if (c == 'q') {
            paged_.clear();
            queue(gdb ? "Quit\r\n" + g_opt.prompt : "\r\n" + g_opt.prompt);
            return;
        }
        if (gdb && c == 'c')
            take = paged_.size();
        else if (!gdb && (c == '\r' || c == '\n'))
            take = 1;
        else if (gdb ? (c != '\r' && c != '\n') : c != ' ')
            return; // another key: the pager still waits
        queue("\r\n");
        std::vector<std::string> rest(std::move(paged_));
        paged_.clear();
        for (size_t i = 0; i < rest.size(); ++i) {
            if (i == take) {
                paged_.assign(rest.begin() + long(i), rest.end());
                queue(pagerPrompt());
                return;
            }
            queue(rest[i], g_opt.slowMs);
        }
        queue(g_opt.prompt);
    }

    void breakIn() {
        out_.clear();
        outPos_ = 0;
        floodLeft_ = 0;
        floodPrompt_ = false;
        line_.clear();
        paused_ = false;
        queue("\r\nBreak-in: debugger entered at 0158:fff0a2c4\r\n" + g_opt.prompt);
    }

    void execute(const std::string &text) {
        size_t b = text.find_first_not_of(' ');
        std::string cmd, rest;
        if (b != std::string::npos) {
            size_t e = text.find(' ', b);
            cmd = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
            if (e != std::string::npos)
                rest = text.substr(e);
        }
        if (g_opt.dialect != Dialect::Classic) {
            if (!cmd.empty() && cmd != "flood" && !executeDialect(cmd, rest))
                return; // the command ends with a prompt of its own
            if (cmd == "flood") {
                flood(rest);
                return;
            }
            queue(g_opt.prompt);
            return;
        }
        for (auto &ch : cmd)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (cmd.empty()) {
        } else if (cmd == "db") {
            dump(rest);
        } else if (cmd == "r") {
            registers();
        } else if (cmd == "flood") {
            flood(rest);
            return; // the prompt follows the last line
        } else if (cmd == "help" || cmd == "?") {
            help();
        } else {
            queue("Syntax error: unknown command '" + cmd + "'\r\n");
        }
        queue(g_opt.prompt);
    }

    static std::vector<std::string> words(const std::string &s) {
        std::vector<std::string> w;
        size_t i = 0;
        while ((i = s.find_first_not_of(' ', i)) != std::string::npos) {
            size_t e = s.find(' ', i);
            w.push_back(s.substr(i, e == std::string::npos ? std::string::npos : e - i));
            i = e;
        }
        return w;
    }

    void dump(const std::string &args) {
        auto w = words(args);
        if (w.empty()) {
            queue("Syntax error: db needs an address\r\n");
            return;
        }
        bool linear = false;
        uint32_t sel = 0x0160, off = 0;
        const std::string &a = w[0];
        size_t colon = a.find(':');
        bool ok;
        if (a[0] == '%') {
            linear = true;
            ok = parseHex(a.substr(1), &off);
        } else if (colon != std::string::npos) {
            ok = parseHex(a.substr(0, colon), &sel) && sel <= 0xffff &&
                 parseHex(a.substr(colon + 1), &off);
        } else {
            ok = parseHex(a, &off);
        }
        if (!ok) {
            queue("Syntax error: bad address '" + a + "'\r\n");
            return;
        }
        uint32_t len = kDefaultDumpLength;
        if (w.size() > 1) {
            if ((w[1][0] != 'l' && w[1][0] != 'L') || !parseHex(w[1].substr(1), &len)) {
                queue("Syntax error: bad length '" + w[1] + "'\r\n");
                return;
            }
            len = std::min(len, kMaxDumpLength);
        }
        for (uint32_t i = 0; i < len; i += 16) {
            uint32_t at = off + i, count = std::min(16u, len - i);
            for (uint32_t j = 0; j < count; ++j)
                if (!mapped(at + j)) {
                    queue(format("Page not present at %%%08x\r\n", at + j), g_opt.slowMs);
                    return;
                }
            std::string row = linear ? format("%%%08x ", at) : format("%04x:%08x ", sel, at);
            std::string ascii;
            for (uint32_t j = 0; j < 16; ++j) {
                if (j < count) {
                    uint8_t v = byteAt(at + j);
                    row += format("%02x", v);
                    ascii += (v >= 0x20 && v < 0x7f) ? char(v) : '.';
                } else {
                    row += "  ";
                }
                if (j < 15)
                    row += j == 7 ? (j + 1 < count ? "-" : " ") : " ";
            }
            const bool stall = g_opt.stallRows >= 0 && i / 16 == uint32_t(g_opt.stallRows);
            queue(row + "  " + ascii + "\r\n", g_opt.slowMs + (stall ? g_opt.stallMs : 0));
        }
    }

    // One command line in the dialect; false when the command has queued its own prompt.
    bool executeDialect(const std::string &cmd, const std::string &rest) {
        const auto w = words(rest);
        switch (g_opt.dialect) {
        case Dialect::Kdb: return kdbCommand(cmd, w);
        case Dialect::Qemu: return qemuCommand(cmd, w);
        case Dialect::Gdb: return gdbCommand(cmd, w);
        case Dialect::UBoot: return ubootCommand(cmd, w);
        default: return true;
        }
    }

    bool kdbCommand(const std::string &cmd, const std::vector<std::string> &w) {
        uint64_t address = 0, count = 0;
        if (cmd == "set") {
            if (w.size() == 2 && w[0] == "LINES" && parseNumber(w[1], &count, false))
                pageLines_ = size_t(std::min<uint64_t>(count, 1000000));
            return true;
        }
        if (cmd == "mdr") {
            if (w.size() != 2 || !parseNumber(w[0], &address, true) ||
                !parseNumber(w[1], &count, false)) {
                queue("Illegal numeric value\r\n");
                return true;
            }
            std::string line;
            for (uint64_t i = 0; i < std::min<uint64_t>(count, kMaxDumpLength); ++i) {
                uint8_t v;
                if (!read64(address + i, &v)) {
                    queue(line + format("kdb_getarea_size: Bad address 0x%llx\r\n",
                                        static_cast<unsigned long long>(address + i)));
                    return true;
                }
                line += format("%02x", v);
            }
            paged({line + "\r\n"});
            return false;
        }
        // mdWcN ADDR: N words of W bytes; only bytes are offered here.
        if (cmd.size() > 4 && cmd.compare(0, 4, "md1c") == 0) {
            if (w.size() != 1 || !parseNumber(cmd.substr(4), &count, false) ||
                !parseNumber(w[0], &address, true)) {
                queue("Illegal numeric value\r\n");
                return true;
            }
            paged(kdbRows(address, std::min<uint64_t>(count, kMaxDumpLength)));
            return false;
        }
        if (parseNumber(cmd, &address, true)) {
            // As kdb does with a word that is no command: it reads it as an address.
            queue(cmd + format(" = 0x%016llx\r\n", static_cast<unsigned long long>(address)));
            return true;
        }
        queue("Illegal numeric value\r\n");
        return true;
    }

    // kdb's md rows of 16 bytes; a run of more than two zero rows shows its first and last
    // row and, between them, one line that says which rows were left out.
    static std::vector<std::string> kdbRows(uint64_t address, uint64_t repeat) {
        std::vector<std::string> rows;
        while (repeat > 0) {
            uint64_t z = 0;
            for (uint8_t v; z < repeat && read64(address + z, &v) && v == 0;)
                ++z;
            const uint64_t n = std::min<uint64_t>(16, repeat);
            std::string row = format("0x%016llx ", static_cast<unsigned long long>(address));
            std::string chars;
            uint64_t i = 0;
            for (; i < n; ++i) {
                uint8_t v;
                if (!read64(address + i, &v)) {
                    rows.push_back(row + format("kdb_getarea_size: Bad address 0x%llx\r\n",
                                                static_cast<unsigned long long>(address + i)));
                    return rows;
                }
                row += format("%02x ", v);
                chars += (v >= 0x20 && v < 0x7f) ? char(v) : '.';
            }
            row += std::string(size_t((16 - i) * 3 + 1), ' ') + " " + chars + "\r\n";
            rows.push_back(row);
            address += n;
            repeat -= n;
            const uint64_t zeroRows = (z + 15) / 16;
            if (zeroRows > 2) {
                const uint64_t s = 16 * (zeroRows - 2);
                rows.push_back(format("0x%016llx-0x%016llx zero suppressed\r\n",
                                      static_cast<unsigned long long>(address),
                                      static_cast<unsigned long long>(address + s - 1)));
                address += s;
                repeat -= s;
            }
        }
        return rows;
    }

    // "/36xb": the count, the format and the unit of QEMU's and gdb's x commands.
    static bool readFormat(const std::string &f, uint64_t *count, char *format, char *unit) {
        if (f.size() < 2 || f[0] != '/')
            return false;
        size_t i = 1;
        *count = 0;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
            *count = std::min<uint64_t>(*count * 10 + uint64_t(f[i++] - '0'), kMaxDumpLength);
        if (i == 1)
            *count = 1;
        *format = i < f.size() ? f[i++] : 'x';
        *unit = i < f.size() ? f[i++] : 'w';
        return i == f.size();
    }

    bool qemuCommand(const std::string &cmd, const std::vector<std::string> &w) {
        if (cmd != "xp" && cmd != "x") {
            queue("unknown command: '" + cmd + "'\r\n");
            return true;
        }
        uint64_t count = 0, address = 0;
        char fmt = 0, unit = 0;
        if (w.size() != 2 || !readFormat(w[0], &count, &fmt, &unit) || fmt != 'x' || unit != 'b' ||
            !parseNumber(w[1], &address, false)) {
            queue("invalid format or address\r\n");
            return true;
        }
        const bool physical = cmd == "xp";
        for (uint64_t i = 0; i < count; i += 8) {
            std::string row = format("%016llx:", static_cast<unsigned long long>(address + i));
            for (uint64_t j = i; j < std::min<uint64_t>(count, i + 8); ++j) {
                uint8_t v;
                // Physical memory is the image at its linear addresses only.
                if ((physical && address + j > UINT32_MAX) || !read64(address + j, &v)) {
                    queue(format("%016llx: Cannot access memory\r\n",
                                 static_cast<unsigned long long>(address + i)),
                          g_opt.slowMs);
                    return true;
                }
                row += format(" 0x%02x", v);
            }
            queue(row + "\r\n", g_opt.slowMs);
        }
        return true;
    }

    struct Symbol {
        const char *name;
        uint32_t linear, size;
    };
    static constexpr Symbol kSymbols[] = {{"tcb_idle", 0x2000, 0x40},
                                          {"tcb_init", 0x2040, 0x40},
                                          {"ptda", 0x2100, 0x38},
                                          {"g_sim_task", SIM_TASK_ADDRESS, sizeof(sim_task)}};

    static std::string gdbLabel(uint64_t a, bool styled) {
        uint32_t linear = 0;
        std::string text = styled
                               ? format("\033[34m0x%llx\033[m", static_cast<unsigned long long>(a))
                               : format("0x%llx", static_cast<unsigned long long>(a));
        if (!linearOf(a, &linear))
            return text;
        for (const Symbol &s : kSymbols) {
            if (linear < s.linear || linear >= s.linear + s.size)
                continue;
            std::string name = s.name;
            if (linear > s.linear)
                name += format("+%u", linear - s.linear);
            return text + " <" + (styled ? "\033[33m" + name + "\033[m" : name) + ">";
        }
        return text;
    }

    bool gdbCommand(const std::string &cmd, const std::vector<std::string> &w) {
        if (cmd == "set") {
            if (w.size() == 2 && w[0] == "pagination")
                pageLines_ = w[1] == "off" ? 0 : 24;
            else if (w.size() == 3 && w[0] == "style" && w[1] == "enabled")
                styled_ = w[2] != "off";
            else if (w.size() == 2 && w[0] == "height")
                pageLines_ = w[1] == "0" ? 0 : size_t(std::atoi(w[1].c_str()));
            return true;
        }
        if (cmd.size() < 2 || cmd.compare(0, 2, "x/") != 0) {
            queue("Undefined command: \"" + cmd + "\".  Try \"help\".\r\n");
            return true;
        }
        uint64_t count = 0, address = 0;
        char fmt = 0, unit = 0;
        if (w.size() != 1 || !readFormat(cmd.substr(1), &count, &fmt, &unit) || fmt != 'x' ||
            unit != 'b') {
            queue("A syntax error in expression, near `'.\r\n");
            return true;
        }
        bool found = parseNumber(w[0], &address, false);
        for (const Symbol &s : kSymbols)
            if (w[0] == std::string("&") + s.name) {
                address = s.linear;
                found = true;
            }
        if (!found) {
            queue("No symbol \"" + w[0] + "\" in current context.\r\n");
            return true;
        }
        std::vector<std::string> rows;
        for (uint64_t i = 0; i < count; i += 8) {
            std::string row = gdbLabel(address + i, styled_) + ":";
            for (uint64_t j = i; j < std::min<uint64_t>(count, i + 8); ++j) {
                uint8_t v;
                if (!read64(address + j, &v)) {
                    rows.push_back(row + format("\tCannot access memory at address 0x%llx\r\n",
                                                static_cast<unsigned long long>(address + j)));
                    paged(rows);
                    return false;
                }
                row += format("\t0x%02x", v);
            }
            rows.push_back(row + "\r\n");
        }
        paged(rows);
        return false;
    }

    bool ubootCommand(const std::string &cmd, const std::vector<std::string> &w) {
        if (cmd != "md.b") {
            queue("Unknown command '" + cmd + "' - try 'help'\r\n");
            return true;
        }
        uint32_t address = 0, count = 0x40;
        if (w.empty() ||
            !parseHex(w[0].compare(0, 2, "0x") == 0 ? w[0].substr(2) : w[0], &address) ||
            (w.size() > 1 &&
             !parseHex(w[1].compare(0, 2, "0x") == 0 ? w[1].substr(2) : w[1], &count))) {
            queue("Usage:\r\nmd - memory display\r\n");
            return true;
        }
        count = std::min(count, kMaxDumpLength);
        for (uint32_t i = 0; i < count; i += 16) {
            std::string row = format("%08x:", address + i), chars;
            const uint32_t n = std::min(16u, count - i);
            for (uint32_t j = 0; j < n; ++j) {
                if (!mapped(address + i + j)) {
                    // A read of unmapped memory takes the board down; it starts again.
                    queue("\"Synchronous Abort\" handler, esr 0x96000004\r\nresetting ...\r\n"
                          "\r\n\r\nU-Boot 2023.01 (simulated)\r\n\r\n",
                          g_opt.slowMs);
                    return true;
                }
                const uint8_t v = byteAt(address + i + j);
                row += format(" %02x", v);
                chars += (v >= 0x20 && v < 0x7f) ? char(v) : '.';
            }
            row += std::string(size_t(16 - n) * 3, ' ');
            queue(row + "  " + chars + "\r\n", g_opt.slowMs);
        }
        return true;
    }

    void registers() {
        queue("eax=00000000 ebx=0000fd2e ecx=00000010 edx=fff01234 esi=00001000 edi=00041000\r\n");
        queue("eip=fff0a2c4 esp=00003fd0 ebp=00003ff8 iopl=0 -- -- -- nv up ei pl nz na po nc\r\n");
        queue("cs=0158 ss=0160 ds=0160 es=0160 fs=0000 gs=0000  cr2=00000000 cr3=00001000\r\n");
    }

    void flood(const std::string &args) {
        auto w = words(args);
        char *end = nullptr;
        unsigned long long n = w.empty() ? 0 : std::strtoull(w[0].c_str(), &end, 10);
        if (w.empty() || *end || n > kMaxFlood) {
            queue("Syntax error: flood needs a count up to 100000000\r\n" + g_opt.prompt);
            return;
        }
        floodLeft_ = n;
        floodNext_ = 1;
        floodPrompt_ = true;
    }

    // Flood lines are made only as the link takes them, so XOFF and Ctrl-C act at once.
    void refill() {
        if (!out_.empty() || !floodPrompt_)
            return;
        if (floodLeft_ == 0) {
            floodPrompt_ = false;
            queue(g_opt.prompt);
            return;
        }
        std::string batch;
        while (floodLeft_ > 0 && batch.size() < kFloodBatchBytes) {
            uint64_t i = floodNext_++;
            --floodLeft_;
            // 60 to 80 characters before the line end.
            std::string line = format("%08llu flood line of the simulated debugger ",
                                      static_cast<unsigned long long>(i));
            size_t want = 60 + size_t(i % 21);
            while (line.size() < want)
                line.push_back(char('a' + (line.size() % 26)));
            batch += line + "\r\n";
        }
        queue(std::move(batch));
    }

    bool send() {
        while (!out_.empty() && !paused_ && Clock::now() >= readyAt_) {
            Item &it = out_.front();
            ssize_t put = ::write(fd_, it.text.data() + outPos_, it.text.size() - outPos_);
            if (put < 0 && (errno == EINTR || errno == EAGAIN))
                return true;
            if (put <= 0)
                return false;
            outPos_ += size_t(put);
            if (outPos_ < it.text.size())
                return true;
            out_.pop_front();
            outPos_ = 0;
            if (!out_.empty())
                readyAt_ = Clock::now() + std::chrono::milliseconds(out_.front().delayMs);
        }
        return true;
    }

    void help() {
        queue("db ADDR [lLEN]  dump memory (ADDR: SEL:OFF, %LINEAR or OFF; LEN hex)\r\n");
        queue("r               show the registers\r\n");
        queue("flood N         print N numbered lines\r\n");
        queue("help            this list\r\n");
        queue("Ctrl-C breaks in; XOFF and XON pause and resume output.\r\n");
    }

    int fd_;
    std::string line_;
    std::deque<Item> out_;
    size_t outPos_ = 0;
    Clock::time_point readyAt_ = Clock::now();
    bool paused_ = false;
    // The pager of kdb and gdb: lines a page holds (0: no pager) and the lines it holds back.
    size_t pageLines_ = g_opt.dialect == Dialect::Kdb || g_opt.dialect == Dialect::Gdb ? 24 : 0;
    std::vector<std::string> paged_;
    bool styled_ = g_opt.dialect == Dialect::Gdb;
    uint64_t floodLeft_ = 0, floodNext_ = 1;
    bool floodPrompt_ = false;
};

void onSignal(int) {
    g_stop = 1;
}

void usage() {
    std::fprintf(stderr,
                 "usage: zelvon-sim (--pty | --socket PATH | --pipe NAME | --tcp PORT)\n"
                 "                  [--dialect classic|kdb|qemu|gdb|u-boot] [--prompt TEXT]\n"
                 "                  [--slow MS] [--stall ROWS,MS] [--record FILE]\n"
                 "Prints the pty's slave path, the socket path or tcp:127.0.0.1:PORT on one line\n"
                 "once it is ready (--tcp 0 picks a free port). --slow waits before every dump\n"
                 "row, --stall waits once more before the row after the first ROWS rows.\n");
}

bool parseArgs(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a == "--pty") {
            g_opt.mode = Options::Pty;
        } else if (a == "--socket" && (v = value())) {
            g_opt.mode = Options::Socket;
            g_opt.socketPath = v;
        } else if (a == "--pipe" && (v = value())) {
            const char *xdg = std::getenv("XDG_RUNTIME_DIR");
            std::string dir = xdg && *xdg ? xdg : "/tmp/zelvon-" + std::to_string(::geteuid());
            if (!(xdg && *xdg)) {
                ::mkdir(dir.c_str(), 0700);
                struct stat st;
                if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                    st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700) {
                    std::fprintf(stderr, "zelvon-sim: %s is not a private directory\n",
                                 dir.c_str());
                    return false;
                }
            }
            g_opt.mode = Options::Socket;
            g_opt.socketPath = dir + "/" + v;
        } else if (a == "--tcp" && (v = value())) {
            g_opt.mode = Options::Tcp;
            g_opt.tcpPort = std::atoi(v);
        } else if (a == "--prompt" && (v = value())) {
            g_opt.prompt = v;
            g_opt.promptSet = true;
        } else if (a == "--dialect" && (v = value())) {
            const std::string d = v;
            if (d == "classic")
                g_opt.dialect = Dialect::Classic;
            else if (d == "kdb")
                g_opt.dialect = Dialect::Kdb;
            else if (d == "qemu")
                g_opt.dialect = Dialect::Qemu;
            else if (d == "gdb")
                g_opt.dialect = Dialect::Gdb;
            else if (d == "u-boot")
                g_opt.dialect = Dialect::UBoot;
            else
                return false;
        } else if (a == "--slow" && (v = value())) {
            g_opt.slowMs = std::max(0, std::atoi(v));
        } else if (a == "--stall" && (v = value())) {
            if (std::sscanf(v, "%d,%d", &g_opt.stallRows, &g_opt.stallMs) != 2 ||
                g_opt.stallRows < 0 || g_opt.stallMs < 0)
                return false;
        } else if (a == "--record" && (v = value())) {
            g_opt.recordPath = v;
        } else {
            return false;
        }
    }
    if (!g_opt.promptSet) {
        switch (g_opt.dialect) {
        case Dialect::Kdb: g_opt.prompt = "[0]kdb> "; break;
        case Dialect::Qemu: g_opt.prompt = "(qemu) "; break;
        case Dialect::Gdb: g_opt.prompt = "(gdb) "; break;
        case Dialect::UBoot: g_opt.prompt = "=> "; break;
        default: break;
        }
    }
    return g_opt.mode != Options::None;
}

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void announce(const std::string &where) {
    std::printf("%s\n", where.c_str());
    std::fflush(stdout);
}

int servePty() {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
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
    setNonBlocking(master);
    announce(name);
    Session(master).run(true);
    if (slave >= 0)
        ::close(slave);
    ::close(master);
    return 0;
}

int serveListener(int listener) {
    while (!g_stop) {
        pollfd p{listener, POLLIN, 0};
        int rc = ::poll(&p, 1, 500);
        if (rc <= 0)
            continue;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            continue;
        Session(fd).run(true);
        ::close(fd);
    }
    return 0;
}

int serveUnix() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (g_opt.socketPath.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "zelvon-sim: socket path too long\n");
        return 1;
    }
    std::memcpy(addr.sun_path, g_opt.socketPath.c_str(), g_opt.socketPath.size() + 1);
    ::unlink(g_opt.socketPath.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 4) != 0) {
        std::perror("zelvon-sim: socket");
        return 1;
    }
    announce(g_opt.socketPath);
    int rc = serveListener(fd);
    ::close(fd);
    ::unlink(g_opt.socketPath.c_str());
    return rc;
}

int serveTcp() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(g_opt.tcpPort));
    socklen_t len = sizeof addr;
    if (g_opt.tcpPort < 0 || g_opt.tcpPort > 65535 || fd < 0 ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        std::perror("zelvon-sim: tcp");
        return 1;
    }
    announce("tcp:127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
    int rc = serveListener(fd);
    ::close(fd);
    return rc;
}

} // namespace

int main(int argc, char **argv) {
    if (!parseArgs(argc, argv)) {
        usage();
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal; // no SA_RESTART: poll must return to see the stop
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    if (!g_opt.recordPath.empty()) {
        g_record =
            ::open(g_opt.recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (g_record < 0) {
            std::perror("zelvon-sim: record");
            return 1;
        }
    }
    switch (g_opt.mode) {
    case Options::Pty: return servePty();
    case Options::Socket: return serveUnix();
    case Options::Tcp: return serveTcp();
    default: return 2;
    }
}
