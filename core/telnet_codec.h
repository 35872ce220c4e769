// The telnet protocol of a link to a console server's port (RFC 854, 855, 856, 858, with the
// option rules of RFC 1143) and the serial port control of RFC 2217: received bytes parted
// into data and commands, the answers the commands call for, data escaped for sending, and
// the control's sub-negotiations built and read. Bytes in, bytes out: the port sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telnet {

enum Command : uint8_t {
    SE = 240,
    NOP = 241,
    DM = 242,
    BRK = 243,
    IP = 244,
    AO = 245,
    AYT = 246,
    EC = 247,
    EL = 248,
    GA = 249,
    SB = 250,
    WILL = 251,
    WONT = 252,
    DO = 253,
    DONT = 254,
    IAC = 255,
};

enum Option : uint8_t { OPT_BINARY = 0, OPT_ECHO = 1, OPT_SGA = 3, OPT_COM_PORT = 44 };

// The serial port control's commands as the client sends them; the server's carry 100 more.
enum ComPortCommand : uint8_t {
    CPC_SIGNATURE = 0,
    CPC_SET_BAUDRATE = 1,
    CPC_SET_DATASIZE = 2,
    CPC_SET_PARITY = 3,
    CPC_SET_STOPSIZE = 4,
    CPC_SET_CONTROL = 5,
    CPC_NOTIFY_LINESTATE = 6,
    CPC_NOTIFY_MODEMSTATE = 7,
    CPC_FLOWCONTROL_SUSPEND = 8,
    CPC_FLOWCONTROL_RESUME = 9,
    CPC_SET_LINESTATE_MASK = 10,
    CPC_SET_MODEMSTATE_MASK = 11,
    CPC_PURGE_DATA = 12,
    CPC_SERVER = 100,
};

// Values of SET-CONTROL.
enum ControlValue : uint8_t {
    CONTROL_NO_FLOW = 1,
    CONTROL_BREAK_ON = 5,
    CONTROL_BREAK_OFF = 6,
    CONTROL_DTR_ON = 8,
    CONTROL_DTR_OFF = 9,
    CONTROL_RTS_ON = 11,
    CONTROL_RTS_OFF = 12,
};

} // namespace telnet

// The serial line a console server's port is asked to be, in the settings record's terms.
// Flow control is always off, as on a serial line the link programs itself.
struct RemoteLine {
    uint32_t bitRate = 9600;
    uint8_t dataBits = 8;
    uint8_t parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    uint8_t stopBits = 0; // 0 one, 1 one and a half, 2 two
    bool dtr = true, rts = true;
};

// One connection's protocol state. Not locked: its owner (the link's port) serialises the
// calls.
class TelnetCodec {
  public:
    // How often an option may be switched on again after the server switched it off; past
    // that it is refused, so a server that flips an option cannot have the line's settings
    // sent back to it without end.
    static constexpr int kMaxEnablings = 8;
    // A sub-negotiation longer than this is read to its end and dropped.
    static constexpr size_t kMaxSubnegotiation = 64;

    // What Zelvon says as the connection opens: binary mode and no go-ahead both ways, and
    // the offer of the serial port control (WILL COM-PORT-OPTION).
    std::string start();

    // Parts n received bytes in place: the data moves to the front of `buf` and its count is
    // returned; the answers to send go at the end of `replies`. A command or sub-negotiation
    // may be cut anywhere between two calls. The answers to any input are at most as long as
    // the input plus a bound of their own (kReplyAllowance).
    size_t receive(uint8_t *buf, size_t n, std::string *replies);
    static constexpr size_t kReplyAllowance = 1024;

    // Data as it goes on the wire, at the end of `out`: IAC doubled and, while the server
    // has not agreed to binary mode, a carriage return not followed by a line feed sent as
    // CR NUL.
    void escape(const void *data, size_t n, std::string *out) const;

    // The serial line to ask the server for: sent now (at the end of `out`) when the server
    // has agreed to the serial port control, else kept until it does. Its answers then make
    // one notice.
    void setLine(const RemoteLine &line, std::string *out);
    // A break on or off: SET-CONTROL while the server takes the serial port control, else the
    // telnet BREAK command when `on` (off has nothing to send then).
    void breakCommand(bool on, std::string *out) const;

    // Whether the server has agreed to the serial port control (DO COM-PORT-OPTION).
    bool comPortAgreed() const { return us_[telnet::OPT_COM_PORT] == YES; }
    bool binaryIn() const { return him_[telnet::OPT_BINARY] == YES; }
    bool binaryOut() const { return us_[telnet::OPT_BINARY] == YES; }

    // The next thing to say in the display, once each: the line the server reports it set,
    // and a server that refused the serial port control. Empty when there is none.
    std::string takeNotice();

    // The line as the server last reported it (its answers to the settings sent).
    const RemoteLine &reported() const { return reported_; }
    // Whether the server has answered every setting of a line sent: reported() is its line.
    bool lineReported() const { return lineReported_; }

  private:
    // RFC 1143's states of an option on either side.
    enum State : uint8_t { NO = 0, YES, WANTNO, WANTYES };
    enum class In : uint8_t { Data, Cr, Iac, Verb, SbOption, Sb, SbIac };

    void negotiate(uint8_t verb, uint8_t option, std::string *replies);
    void enabledHere(uint8_t option, std::string *replies);
    void disabledHere(uint8_t option);
    void subnegotiation(std::string *replies);
    void serverReport(uint8_t command, const uint8_t *value, size_t n);
    void appendLine(std::string *out);
    void notice(std::string text);

    State us_[256] = {};
    State him_[256] = {};
    uint8_t enablings_[2][256] = {}; // [0] here, [1] there

    In in_ = In::Data;
    uint8_t verb_ = 0;
    uint8_t sbOption_ = 0;
    uint8_t sb_[kMaxSubnegotiation] = {};
    size_t sbLength_ = 0;
    bool sbOverflow_ = false;

    RemoteLine line_;
    bool lineKnown_ = false;
    RemoteLine reported_;
    // The settings sent whose answers have not come yet, one bit per SET-* command.
    uint8_t unanswered_ = 0;
    bool reportWanted_ = false;
    bool lineReported_ = false;
    bool refusalSaid_ = false;
    int signaturesSent_ = 0;
    std::vector<std::string> notices_;
};

// "115200 8N1": the rate, data bits, parity letter and stop bits, as serial lines are named.
std::string DescribeRemoteLine(const RemoteLine &line);
