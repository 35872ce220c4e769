// TelnetCodec: the receive state machine, RFC 1143's option rules, the serial port control's
// sub-negotiations, and the escaping of data to send.
#include "core/telnet_codec.h"

#include "core/byte_view.h"

#include <utility>

using namespace telnet;

namespace {

// The SET-* commands whose answers together make the notice of the line set.
constexpr uint8_t kReportedAll = 0x0F;
// The four settings, commands 1 to 4, take bits 0 to 3: SET-STOPSIZE, command 4, gives 1 << 3 = 8,
// and all four together give kReportedAll. A command outside that range has no bit here;
// serverReport returns before it calls this for one.
constexpr uint8_t report_bit(uint8_t command) {
    return uint8_t(1u << (command - CPC_SET_BAUDRATE));
}

// Notices wait at most this many at a time; a reader that never takes them loses the rest.
constexpr size_t kMaxNotices = 4;
// Answers to the server's requests for our signature, per connection.
constexpr int kMaxSignatures = 4;
constexpr char kSignature[] = "Zelvon";

// Options this side may perform when the server sends DO; negotiate answers WONT for the others.
// The serial port control is listed here and not in accepted_there, as it is the client that
// performs it.
bool accepted_here(uint8_t option) {
    return option == OPT_BINARY || option == OPT_SGA || option == OPT_COM_PORT;
}

bool accepted_there(uint8_t option) {
    return option == OPT_BINARY || option == OPT_SGA;
}

void put3(std::string *out, uint8_t verb, uint8_t option) {
    out->push_back(char(IAC));
    out->push_back(char(verb));
    out->push_back(char(option));
}

// A sub-negotiation's byte: IAC doubled within it as in data.
void put_sb_byte(std::string *out, uint8_t b) {
    out->push_back(char(b));
    if (b == IAC)
        out->push_back(char(IAC));
}

// Only the value goes through put_sb_byte; the framing IACs must stay single to be read as
// commands. A rate of 65280, bytes 00 00 FF 00, goes out as 00 00 FF FF 00.
void put_com_port(std::string *out, uint8_t command, const uint8_t *value, size_t n) {
    out->push_back(char(IAC));
    out->push_back(char(SB));
    out->push_back(char(OPT_COM_PORT));
    out->push_back(char(command));
    for (size_t i = 0; i < n; ++i)
        put_sb_byte(out, value[i]);
    out->push_back(char(IAC));
    out->push_back(char(SE));
}

void put_com_port(std::string *out, uint8_t command, uint8_t value) {
    put_com_port(out, command, &value, 1);
}

// The record's parity and stop bits against the values RFC 2217 gives them.
constexpr uint8_t kParityOnWire[] = {1, 2, 3, 4, 5}; // none odd even mark space
constexpr uint8_t kStopOnWire[] = {1, 3, 2};         // one, one and a half, two

} // namespace

std::string TelnetCodec::start() {
    std::string out;
    for (uint8_t option : {OPT_BINARY, OPT_SGA, OPT_COM_PORT}) {
        // Marked as asked for, so that the server's DO is taken by negotiate as the answer to this
        // offer and gets no reply of its own.
        us_[option] = WANTYES;
        put3(&out, WILL, option);
    }
    for (uint8_t option : {OPT_BINARY, OPT_SGA}) {
        him_[option] = WANTYES;
        put3(&out, DO, option);
    }
    return out;
}

// Compacting in place works because each byte read stores at most one, so `kept` never passes `i`.
// The state lives in members, which lets a command cut between two calls go on where it stopped.
size_t TelnetCodec::receive(uint8_t *buf, size_t n, std::string *replies) {
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = buf[i];
        switch (in_) {
        case In::Cr:
            // Outside binary mode a bare carriage return comes as CR NUL.
            in_ = In::Data;
            // Only a NUL is swallowed. Another byte falls through and is read as ordinary data, so
            // a line feed is kept and an IAC still opens a command.
            if (b == 0)
                break;
            [[fallthrough]];
        case In::Data:
            if (b == IAC) {
                in_ = In::Iac;
                break;
            }
            buf[kept++] = b;
            if (b == '\r' && !binaryIn())
                in_ = In::Cr;
            break;
        case In::Iac:
            in_ = In::Data;
            // An escaped 255 is taken out first, so the test against WILL that follows matches
            // just the four verbs, 251 to 254.
            if (b == IAC)
                buf[kept++] = b;
            else if (b >= WILL)
                verb_ = b, in_ = In::Verb;
            else if (b == SB)
                in_ = In::SbOption;
            // NOP, DM, BRK, IP, AO, AYT, EC, EL, GA, a stray SE and anything undefined carry
            // nothing for a terminal of a debugger: they are dropped.
            break;
        case In::Verb:
            in_ = In::Data;
            negotiate(verb_, b, replies);
            break;
        case In::SbOption:
            sbOption_ = b;
            sbLength_ = 0;
            sbOverflow_ = false;
            in_ = In::Sb;
            break;
        case In::Sb:
            if (b == IAC) {
                in_ = In::SbIac;
                break;
            }
            // When the buffer is full, bytes are still read so that the closing IAC SE is found;
            // the flag then keeps the cut content from being acted on.
            if (sbLength_ < kMaxSubnegotiation)
                sb_[sbLength_++] = b;
            else
                sbOverflow_ = true;
            break;
        case In::SbIac:
            if (b == IAC) {
                in_ = In::Sb;
                if (sbLength_ < kMaxSubnegotiation)
                    sb_[sbLength_++] = b;
                else
                    sbOverflow_ = true;
                break;
            }
            if (b == SE) {
                in_ = In::Data;
                if (!sbOverflow_)
                    subnegotiation(replies);
                break;
            }
            // A command inside a sub-negotiation ends it unread; the command itself counts.
            in_ = In::Iac;
            // Steps back so that the loop reads this byte again as the one after an IAC: IAC WILL
            // inside a sub-negotiation is negotiated as usual. At i = 0 the unsigned index wraps
            // and the loop's increment brings it back to 0.
            --i;
            break;
        }
    }
    return kept;
}

void TelnetCodec::negotiate(uint8_t verb, uint8_t option, std::string *replies) {
    // WILL and WONT speak of the server's side of an option, DO and DONT of ours, so the verb
    // picks both the table and the pair of words to answer with.
    State *side = (verb == WILL || verb == WONT) ? him_ : us_;
    const bool enable = verb == WILL || verb == DO;
    const bool here = side == us_;
    State &s = side[option];
    uint8_t &enablings = enablings_[here ? 0 : 1][option];
    if (enable) {
        switch (s) {
        case NO: {
            // The count includes the first agreement to what start() offered. With a limit of 8,
            // the server can then switch that option off and on seven more times before it is
            // refused.
            const bool accept = (here ? accepted_here(option) : accepted_there(option)) &&
                                enablings < kMaxEnablings;
            if (!accept) {
                put3(replies, here ? WONT : DONT, option);
                return;
            }
            s = YES;
            put3(replies, here ? WILL : DO, option);
            break;
        }
        case YES: return; // what is already so is not answered
        case WANTNO: s = NO; return;
        case WANTYES: s = YES; break;
        }
        ++enablings;
        if (here)
            enabledHere(option, replies);
        return;
    }
    switch (s) {
    case NO: return;
    // Only an option that was on is confirmed as off. While it was merely asked for, the server's
    // refusal is already the answer, and replying to it would be needless traffic.
    case YES: put3(replies, here ? WONT : DONT, option); break;
    case WANTNO:
    case WANTYES: break;
    }
    s = NO;
    if (here)
        disabledHere(option);
}

void TelnetCodec::enabledHere(uint8_t option, std::string *replies) {
    // A line given to setLine before the server agreed goes out now, among the replies. It is sent
    // again each time the option comes back on, which is why enablings are limited.
    if (option == OPT_COM_PORT && lineKnown_)
        appendLine(replies);
}

void TelnetCodec::disabledHere(uint8_t option) {
    if (option != OPT_COM_PORT || refusalSaid_)
        return;
    refusalSaid_ = true;
    // With nothing awaited, serverReport finds no set to complete until appendLine sends a line
    // again.
    unanswered_ = 0;
    notice("the server does not take the serial port control (RFC 2217): a plain telnet "
           "link, on the line as the server set it");
}

void TelnetCodec::subnegotiation(std::string *replies) {
    // The empty case must be stopped here: sb_[0] would be a byte left from before, and sbLength_
    // - 1 below would wrap.
    if (sbOption_ != OPT_COM_PORT || sbLength_ == 0 || !comPortAgreed())
        return;
    const uint8_t command = sb_[0];
    if (command == CPC_SERVER + CPC_SIGNATURE) {
        // An empty signature asks for ours.
        if (sbLength_ == 1 && signaturesSent_ < kMaxSignatures) {
            ++signaturesSent_;
            put_com_port(replies, CPC_SIGNATURE, AsBytes(kSignature), sizeof kSignature - 1);
        }
        return;
    }
    // The server's codes 101 to 104 become 1 to 4, so 103 is read as SET-PARITY. The value starts
    // after the command byte.
    if (command >= CPC_SERVER + CPC_SET_BAUDRATE && command <= CPC_SERVER + CPC_SET_STOPSIZE)
        serverReport(uint8_t(command - CPC_SERVER), sb_ + 1, sbLength_ - 1);
    // The line and modem states, flow control suspended or resumed, the masks and purges
    // the server reports change nothing here.
}

void TelnetCodec::serverReport(uint8_t command, const uint8_t *value, size_t n) {
    if (command == CPC_SET_BAUDRATE) {
        // A value of the wrong length leaves early, so its setting stays unanswered and the notice
        // keeps waiting.
        if (n != 4)
            return;
        // Most significant byte first: 00 01 C2 00 is 115200. Doubled IACs were already made
        // single in receive.
        reported_.bitRate = uint32_t(value[0]) << 24 | uint32_t(value[1]) << 16 |
                            uint32_t(value[2]) << 8 | value[3];
    } else {
        if (n != 1)
            return;
        const uint8_t v = value[0];
        switch (command) {
        case CPC_SET_DATASIZE: reported_.dataBits = v; break;
        // The wire counts parity from 1 and the record from 0, so 3 becomes 2, even. Values
        // outside 1 to 5 become 0xFF, which DescribeRemoteLine shows as a question mark.
        case CPC_SET_PARITY: reported_.parity = uint8_t(v >= 1 && v <= 5 ? v - 1 : 0xFF); break;
        case CPC_SET_STOPSIZE:
            reported_.stopBits = v == 1 ? 0 : v == 3 ? 1 : v == 2 ? 2 : 0xFF;
            break;
        default: return;
        }
    }
    // The old mask is kept to tell the report that clears the last bit from later ones: with 8
    // waiting, a stop size report completes the set, and a repeat of it finds 0 and says nothing.
    const uint8_t before = unanswered_;
    unanswered_ = uint8_t(unanswered_ & ~report_bit(command));
    lineReported_ = lineReported_ || (before != 0 && unanswered_ == 0);
    if (before != 0 && unanswered_ == 0 && reportWanted_) {
        // Set again only by setLine, so a line resent because the option came back on gives no
        // second notice.
        reportWanted_ = false;
        notice(DescribeRemoteLine(reported_) + " set by the server");
    }
}

void TelnetCodec::appendLine(std::string *out) {
    const uint8_t rate[4] = {uint8_t(line_.bitRate >> 24), uint8_t(line_.bitRate >> 16),
                             uint8_t(line_.bitRate >> 8), uint8_t(line_.bitRate)};
    put_com_port(out, CPC_SET_BAUDRATE, rate, sizeof rate);
    put_com_port(out, CPC_SET_DATASIZE, line_.dataBits);
    // Parity or stop bits out of range go out as 1, none or one stop bit, and the tables are not
    // read past their end.
    put_com_port(out, CPC_SET_PARITY, line_.parity < 5 ? kParityOnWire[line_.parity] : 1);
    put_com_port(out, CPC_SET_STOPSIZE, line_.stopBits < 3 ? kStopOnWire[line_.stopBits] : 1);
    put_com_port(out, CPC_SET_CONTROL, CONTROL_NO_FLOW);
    put_com_port(out, CPC_SET_CONTROL, line_.dtr ? CONTROL_DTR_ON : CONTROL_DTR_OFF);
    put_com_port(out, CPC_SET_CONTROL, line_.rts ? CONTROL_RTS_ON : CONTROL_RTS_OFF);
    // Only the four line settings are awaited; answers to the SET-CONTROL commands are not
    // tracked.
    unanswered_ = kReportedAll;
}

void TelnetCodec::escape(const void *data, size_t n, std::string *out) const {
    const auto *p = static_cast<const uint8_t *>(data);
    const bool binary = binaryOut();
    out->reserve(out->size() + n + 8);
    for (size_t i = 0; i < n; ++i) {
        out->push_back(char(p[i]));
        // The end of the data is tested before the next byte is read. CR LF goes out unchanged, CR
        // A as CR NUL A, and a CR that ends the data counts as bare.
        if (p[i] == IAC)
            out->push_back(char(IAC));
        else if (p[i] == '\r' && !binary && (i + 1 == n || p[i + 1] != '\n'))
            out->push_back('\0');
    }
}

void TelnetCodec::setLine(const RemoteLine &line, std::string *out) {
    line_ = line;
    lineKnown_ = true;
    reportWanted_ = true;
    // Without agreement nothing is sent yet; enabledHere sends the stored line later.
    if (comPortAgreed())
        appendLine(out);
}

void TelnetCodec::breakCommand(bool on, std::string *out) const {
    if (comPortAgreed()) {
        put_com_port(out, CPC_SET_CONTROL, on ? CONTROL_BREAK_ON : CONTROL_BREAK_OFF);
        return;
    }
    if (on) {
        out->push_back(char(IAC));
        out->push_back(char(BRK));
    }
}

void TelnetCodec::notice(std::string text) {
    if (notices_.size() < kMaxNotices)
        notices_.push_back(std::move(text));
}

std::string TelnetCodec::takeNotice() {
    if (notices_.empty())
        return {};
    std::string text = std::move(notices_.front());
    notices_.erase(notices_.begin());
    return text;
}

std::string DescribeRemoteLine(const RemoteLine &line) {
    static constexpr char kParity[] = "NOEMS";
    static const char *const kStops[] = {"1", "1.5", "2"};
    std::string text = std::to_string(line.bitRate) + " ";
    // Values outside the known ranges show as question marks: 9600 with 8 data bits, parity 0xFF
    // and one stop bit reads "9600 8?1".
    text += line.dataBits >= 5 && line.dataBits <= 8 ? char('0' + line.dataBits) : '?';
    text += line.parity < 5 ? kParity[line.parity] : '?';
    text += line.stopBits < 3 ? kStops[line.stopBits] : "?";
    return text;
}
