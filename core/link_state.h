// The debugger link's session record, and the part of it every subsystem uses: the port
// (the one open handle and every write on it), the capture mode and the capture paths that
// the receive thread feeds. Its life (opening, the receive thread, a drop and the reopening,
// the closes) is driven by link/link_session.h.
#pragma once

#include "core/string_queue.h"
#include "platform/os/link_device.h"
#include "platform/os/thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The link as the title status tells it.
enum LinkCondition : uint32_t { LINK_UP = 0, LINK_DOWN = 1, LINK_REOPENING = 2 };

enum CaptureMode : uint32_t { CAPTURE_NONE = 0, CAPTURE_MACRO = 1, CAPTURE_DUMP = 2 };

constexpr uint32_t CAPTURE_TEXT_SIZE = 160000;
constexpr uint32_t DUMP_BYTES_SIZE = 32000;
constexpr uint32_t MAX_READ_LENGTH = 16384;
constexpr uint32_t RECEIVE_STACK_SIZE = 64000;

// The settings record's line fields, as ConfigureLine programs a serial line with them.
struct LineProgram {
    int32_t readTimeout = 10; // hundredths of a second
    uint32_t bitRate = 9600;
    uint8_t dataBits = 8, parity = 0, stopBits = 0;
};

// Where the port says something of its own in the display (a telnet link's settings as the
// server reports them): one line, with its line feed. Called on the receive thread.
using LinkNoticeSink = void (*)(const std::string &line);

// The open handle of the link and every use of it: the writes of every thread, the line's
// programming, the break, the reasons of a failure, and the receive thread's reads. A link
// kind that frames its bytes in a protocol of its own on the way in and out belongs in here,
// between the handle and its users: a telnet link (telnet:HOST:PORT, rfc2217://HOST:PORT)
// escapes what is written, parts what is read into data and commands, answers the commands
// and carries the line's programming and the break to the server (core/telnet_codec.h).
//
// One lock, the port's, and this rule:
// - A write holds the lock from the moment it looks at the handle until the last byte is
//   taken or the write has failed. Writes of two threads (the engine's command lines, macros
//   and dumps; the macro's Break forwarder; direct mode's keys from the user-interface
//   thread) therefore never interleave: each lands whole, one after the other.
// - The line's programming (ConfigureLine, a capture mode's read time-out), the break and the
//   reasons hold it too, so none of them uses a handle that is being closed. A break holds it
//   for its quarter of a second, so no writer's bytes vanish in the middle of it.
// - A telnet link's answers to what the server sent are writes: the receive thread sends
//   them under the lock as any writer does, and only on the handle it reads.
// - A close takes the lock before it takes the handle out of the port, and closes the handle
//   only after that: a close waits for the write in progress, and no write ever meets a
//   handle being closed, or a descriptor the system has since given to another file.
// - Without a handle (never opened, failed to open, dropped and not yet reopened, closed at
//   shutdown) a write fails at once and waits for nothing; the caller decides what the user
//   hears (a beep while a reopen is pending, else "Terminal connection broken.").
// - Whoever holds the lock waits meanwhile for no window, no thread and no other lock (the
//   device's brief locks of its own aside), and every write ends within the write time-out:
//   a serial line's control block says 1 s (ConfigureLine sets it), and sockets and FIFOs
//   are held to the same 1 s by the device. So a thread waits for the lock at most as long
//   as the write ahead of it may take, and the user-interface thread's key of direct mode
//   waits at most that long plus its own write.
// - The receive thread's reads take no lock: a read may wait without limit. It reads the
//   handle it was started on (taken once, so a thread given up on at a reopen never reads
//   the new link) and the close wakes it. A telnet link's protocol state has a brief lock
//   of its own, taken by the reader to part what it read and by writers (inside the port's
//   lock) to escape what they send; nobody waits for anything while holding it.
class LinkPort {
  public:
    // Opens `name` into the empty port: a serial line, a socket, a FIFO or an ordinary file
    // (platform/link_device.h), or a telnet link (telnet:HOST:PORT, rfc2217://HOST:PORT, any
    // case: a TCP connection of kind LINK_PIPE whose first bytes offer the options). False,
    // with the reason in `why`, when it does not open.
    bool open(const char *name, std::string *why);
    // Puts a handle opened elsewhere (the tests' served links) into the empty port.
    void attach(LinkHandle h, LinkKind kind);
    // Takes the handle out, once no write uses it, and returns it without closing it; 0 when
    // none was open. A write from then on fails.
    LinkHandle detach();
    // Takes the handle out as detach does and closes it: a read blocked on it returns at once.
    void close();

    // Writes all n bytes in one write; false on any error or without a handle.
    bool write(const void *data, size_t n);
    // Reads from `taken`, the handle its reader was started on, as LinkRead does.
    long read(LinkHandle taken, void *buf, size_t n, LinkReadProgress progress, void *context);

    // Programs the open serial line (ConfigureLine's steps), or asks a telnet link's server
    // for that line (RFC 2217, now or once it agrees); nothing without a handle.
    void programLine(const LineProgram &line);
    // Whether programLine reaches a line: a serial device, or a telnet link.
    bool programsLine() const;
    // Whether the open link speaks telnet.
    bool telnet() const;
    // The line a telnet link's server reported it set ("115200 8N1"); false before it has
    // answered every setting, and for any other link.
    bool serverLine(std::string *line) const;

    enum class BreakResult { Sent, Refused, Failed };
    // Sends a line break of a quarter of a second: tcsendbreak on a serial line; on a telnet
    // link SET-CONTROL break on, a quarter of a second, break off where the server takes the
    // serial port control, else the telnet BREAK command. Then the n bytes `after` (SysRq's
    // key), in the same hold of the lock, so no other writer's bytes come between. Refused
    // (nothing sent) on a link that cannot carry a break, with the alert's sentence in `why`;
    // Failed when a write failed.
    BreakResult sendBreak(const char *after, size_t n, std::string *why);

    // Where the notices of a telnet link go; none until set.
    void setNoticeSink(LinkNoticeSink sink) { noticeSink_ = sink; }
    // Sets the read time-out of the open serial line, in hundredths of a second.
    void setReadTimeout(int32_t readTimeout);
    // The control block as the line was last programmed.
    DeviceControlBlock controlBlock() const;

    // Why the latest write on the open handle failed; "No port or pipe is open" without one.
    std::string writeFailure() const;
    // Why the read that ended the open handle's stream failed; the same without one.
    std::string readFailure() const;

    // The open handle, 0 when none: a glance for the status and the tests, not for use, as
    // it may be closed the next moment.
    LinkHandle handle() const { return handle_.load(); }
    // The kind of the handle opened last; it stays after the close.
    LinkKind kind() const { return LinkKind(kind_.load()); }

  private:
    struct TelnetLink;
    std::shared_ptr<TelnetLink> telnetFor(LinkHandle taken) const;
    bool writeRaw(LinkHandle taken, const std::string &bytes);

    mutable Mutex lock_;
    // Written under the lock; read without it only by handle().
    std::atomic<LinkHandle> handle_{0};
    // The protocol of a telnet link, null for any other: written under the lock and under
    // slotLock_ (brief), so writers read it under the lock and the reader under slotLock_.
    std::shared_ptr<TelnetLink> telnet_;
    mutable Mutex slotLock_;
    std::atomic<LinkNoticeSink> noticeSink_{nullptr};
    std::atomic<uint8_t> kind_{LINK_FILE};
    // The engine and the receive thread (at the end of a dump) both rewrite it: the last
    // writer wins, and neither sees a half-written block.
    DeviceControlBlock dcb_;
};

struct LinkState {
    LinkPort port;
    // One more at every successful open: what a debugger was told once per connection is
    // told again after a reconnect.
    std::atomic<uint32_t> openCount{0};
    // LINK_DOWN from the receive thread that ended by itself; LINK_REOPENING while the engine
    // tries the name again; LINK_UP at every successful open.
    std::atomic<uint32_t> linkDown{LINK_UP};
    // The settings the receive thread and a capture switch read while a dialog on the
    // user-interface thread may be rewriting the record: its writers publish them here.
    std::atomic<int32_t> readTimeout{10};  // hundredths of a second, CAPTURE_NONE
    std::atomic<int32_t> dumpTimeout{100}; // hundredths of a second, the other modes
    std::atomic<int32_t> readLength{512};
    // Started and ended by the engine only (link/link_session.h).
    Thread receiveThread;
    std::atomic<uint32_t> stopFlag{0};
    std::atomic<uint32_t> captureMode{CAPTURE_NONE};
    std::atomic<uint32_t> macroReadCount{0};
    // Bytes the latest read brought in CAPTURE_MACRO mode: 0 says the line went quiet.
    std::atomic<uint32_t> macroLastRead{0};

    // Allocated once by the engine at start-up; the text buffer is written only by the
    // receive thread while capturing a dump, read by the engine after UM_FORMATDUMP.
    char *captureText = nullptr;
    std::atomic<uint32_t> captureFill{0};
    uint8_t *dumpBytes = nullptr;

    RecursiveMutex captureLock;
    StringQueue captureQueue; // lock = &captureLock once the engine has started
    EventSem receiveEnded;
    EventSem lineAvailable;
    EventSem replyArrived;
    // Break (Ctrl+Break, Ctrl+C) pressed while a request keeps the client disabled; a running
    // macro forwards it to the debugger at once.
    EventSem breakRequest;
};

extern LinkState g_link;

// Stores the capture mode and installs its read time-out on a serial line; returns 1.
uint32_t SetCaptureMode(uint32_t mode);
// Writes the whole buffer to the link in one write (g_link.port.write, under the port's
// rule); false on any error or without a link.
bool LinkSend(const void *data, size_t n);
// The record's read time-outs (hundredths of a second) and read length, as the link uses them.
void PublishLineTimings(int32_t comTimeout, int32_t comSpecialTimeout, int32_t bufferLength);
// The read length in force, clamped to what the receive thread's buffer holds.
size_t ReadLength();
