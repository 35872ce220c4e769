// The debugger link's device: serial lines, local and TCP sockets, ordinary files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using LinkHandle = uint32_t; // 0: no link

enum LinkKind : uint8_t { LINK_FILE = 0, LINK_SERIAL = 1, LINK_PIPE = 2 };

// Opens a link name exclusively for reading and writing:
//   COMn                  -> /dev/ttyS(n-1), serial
//   a character device    -> serial (ttyUSB, ttyACM, by-id links, pseudo-terminals)
//   \PIPE\NAME            -> Unix stream socket $XDG_RUNTIME_DIR/NAME (or /tmp/zelvon-<uid>/NAME)
//   a socket file path    -> Unix stream socket
//   tcp:HOST:PORT         -> TCP
//   any other existing path -> ordinary file
// Returns 0 when the name does not exist, is in use by another process, or fails otherwise;
// `why` then says why in a few words.
LinkHandle LinkOpen(const char *name, LinkKind *kind, std::string *why = nullptr);
// The serial device a COM name stands for (COM1: /dev/ttyS0); empty for any other name.
std::string ComDevicePath(const char *name);
// Ends the link; a read blocked in another thread returns -1 at once.
void LinkClose(LinkHandle h);
// Told during a read each time more bytes have arrived, with the count in the buffer so far,
// while the read goes on: a serial read ends only when the line has gone quiet, and a reader
// that shows what arrives need not wait for that.
using LinkReadProgress = void (*)(void *context, size_t got);
// Reads up to n bytes. Returns the count (0: serial time-out, or end of an ordinary file),
// or -1 for an error, a closed handle or a peer that closed the stream. After a read that
// filled its buffer the next one reads at once, before waiting on the line.
long LinkRead(LinkHandle h, void *buf, size_t n, LinkReadProgress progress = nullptr,
              void *context = nullptr);
// Writes all n bytes; false on any error, or when they were not all taken within the write
// time-out (a serial line's control block says how long, 1 s unless set; sockets and FIFOs
// keep 1 s). A close in another thread ends the write at once.
bool LinkWrite(LinkHandle h, const void *buf, size_t n);
// Why the latest failed write on h failed, in the user's terms; empty when none failed, and
// "No port or pipe is open" for a handle that is not (or no longer) open.
std::string LinkWriteFailure(LinkHandle h);
// The same for the read that ended the stream (LinkRead returned -1 for it): empty when no
// read failed.
std::string LinkReadFailure(LinkHandle h);

// What an open handle reaches, for what only a serial line can carry (a break).
enum class LinkMedium : uint8_t {
    None,           // not (or no longer) open
    SerialLine,     // a terminal device other than a pseudo-terminal
    PseudoTerminal, // the slave of a pseudo-terminal pair
    UnixSocket,
    TcpConnection,
    Fifo,
    File,        // an ordinary file
    OtherDevice, // a character device that is no terminal
};
LinkMedium LinkMediumOf(LinkHandle h);
// Holds the serial line in the break condition for a quarter of a second (tcsendbreak) and
// returns after it; false when h is no serial line or the driver refused.
bool SerialSendBreak(LinkHandle h);

// The serial driver's device control block, in the driver's order.
struct DeviceControlBlock {
    uint16_t writeTimeout = 0;  // hundredths of a second
    uint16_t readTimeout = 0;   // hundredths of a second
    uint8_t handshakeFlags = 0; // bit 0: DTR on
    uint8_t flowFlags = 0;      // bit 6: RTS on; bits 0-1: automatic XON/XOFF
    uint8_t timeoutFlags = 0;   // bit 1: normal read time-out processing
    uint8_t errorChar = 0, breakChar = 0, xonChar = 0x11, xoffChar = 0x13;
};
static_assert(sizeof(DeviceControlBlock) == 12);

bool SerialGetControlBlock(LinkHandle h, DeviceControlBlock *dcb);
bool SerialSetControlBlock(LinkHandle h, const DeviceControlBlock &dcb);
bool SerialSetBitRate(LinkHandle h, uint32_t bitsPerSecond);
// Whether SerialSetBitRate can set a line to this rate.
bool SerialBitRateSupported(uint32_t bitsPerSecond);
// parity: 0 none, 1 odd, 2 even, 3 mark, 4 space; stopBits: 0 one, 1 one and a half, 2 two.
bool SerialSetLineControl(LinkHandle h, uint8_t dataBits, uint8_t parity, uint8_t stopBits);
// Turns on the lines in onMask (bit 0 DTR, bit 1 RTS) and off those clear in offMask.
bool SerialSetModemLines(LinkHandle h, uint8_t onMask, uint8_t offMask);
// The serial devices present on this system, for the port list (by-id links first).
size_t ListSerialDevices(std::string *out, size_t max);
