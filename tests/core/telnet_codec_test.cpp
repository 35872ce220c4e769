// The telnet codec: what a server's bytes part into (data, answers, notices) whole and cut at
// every byte, the escaping of data to send, the serial port control's settings, reports and
// break, and the bound on what a server can make it answer.
#include "core/telnet_codec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace telnet;

// Bytes written as a list of numbers and text pieces read better than escapes.
std::string B(std::initializer_list<int> bytes) {
    // Built byte by byte, so a 0 in the list stays in the string instead of ending it.
    std::string s;
    for (int b : bytes)
        s.push_back(char(b));
    return s;
}

std::string Hex(const std::string &s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // unsigned char keeps a byte such as 255 from turning negative and indexing before the digits.
    for (unsigned char c : s) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

struct Parted {
    std::string data, replies;
    std::vector<std::string> notices;
};

// Feeds `input` in pieces of `step` bytes (0: whole).
Parted Feed(TelnetCodec &codec, const std::string &input, size_t step = 0) {
    Parted out;
    // Step 0 becomes the whole length, since a step of 0 would never advance the loop.
    if (step == 0)
        step = input.size() ? input.size() : 1;
    for (size_t at = 0; at < input.size(); at += step) {
        // receive works in place: it leaves the data at the front of the buffer and returns its
        // length, so each piece is a copy that may be written over. The answers gather in replies
        // over all the pieces.
        std::string piece = input.substr(at, step);
        const size_t n =
            codec.receive(reinterpret_cast<uint8_t *>(piece.data()), piece.size(), &out.replies);
        out.data.append(piece.data(), n);
    }
    // takeNotice gives one notice a call and an empty string when none is left.
    for (std::string n; !(n = codec.takeNotice()).empty();)
        out.notices.push_back(n);
    return out;
}

// A codec that has said what Zelvon says at the start of a connection.
TelnetCodec Started() {
    // The offers must be made before the server's bytes are fed: only then is its DO or WILL an
    // agreement to them, which needs no answer, and not a new request.
    TelnetCodec c;
    c.start();
    return c;
}

// The server's agreement to what Zelvon offers at the start.
const std::string kAgreeAll = B({IAC, DO, OPT_BINARY, IAC, WILL, OPT_BINARY, IAC, DO, OPT_SGA, IAC,
                                 WILL, OPT_SGA, IAC, DO, OPT_COM_PORT});

// Wraps the body in the serial port control's sub-negotiation. It does not double a 255 in the
// body, so a row that needs one writes the bytes with B.
std::string Sb(std::initializer_list<int> body) {
    return B({IAC, SB, OPT_COM_PORT}) + B(body) + B({IAC, SE});
}

TEST(TelnetCodec, StartOffersBinaryNoGoAheadAndTheSerialPortControl) {
    TelnetCodec c;
    EXPECT_EQ(Hex(c.start()), Hex(B({IAC, WILL, OPT_BINARY, IAC, WILL, OPT_SGA, IAC, WILL,
                                     OPT_COM_PORT, IAC, DO, OPT_BINARY, IAC, DO, OPT_SGA})));
    EXPECT_FALSE(c.binaryIn());
    EXPECT_FALSE(c.binaryOut());
    EXPECT_FALSE(c.comPortAgreed());
}

struct ReceiveCase {
    const char *what;
    std::string before; // fed first, its output not checked
    std::string input;
    std::string data, replies;
};

// The table uses kAgreeAll and must stay below it, as objects of one file are initialised in the
// order they are defined. The rows with kAgreeAll before them start with binary mode on both ways:
// there CR NUL keeps its NUL, while without the agreement the NUL is dropped and CR LF stays.
const std::vector<ReceiveCase> kReceiveCases = {
    {"plain text passes", "", "kdb> ", "kdb> ", ""},
    {"IAC IAC is the byte 255", "", B({'a', IAC, IAC, 'b'}), B({'a', 255, 'b'}), ""},
    {"two in a row", "", B({IAC, IAC, IAC, IAC}), B({255, 255}), ""},
    // Answers to what Zelvon asked for are not answered again (RFC 1143).
    {"the server agrees to everything offered", "", kAgreeAll, "", ""},
    {"an agreement repeated is not answered", kAgreeAll, kAgreeAll, "", ""},
    // Everything else is refused, once for each request.
    {"echo offered by the server is refused", "", B({IAC, WILL, OPT_ECHO}), "",
     B({IAC, DONT, OPT_ECHO})},
    {"echo asked of Zelvon is refused", "", B({IAC, DO, OPT_ECHO}), "", B({IAC, WONT, OPT_ECHO})},
    {"terminal type asked is refused", "", B({IAC, DO, 24}), "", B({IAC, WONT, 24})},
    {"window size asked is refused", "", B({IAC, DO, 31}), "", B({IAC, WONT, 31})},
    {"linemode offered is refused", "", B({IAC, WILL, 34}), "", B({IAC, DONT, 34})},
    {"the serial port control offered by the server is refused", "", B({IAC, WILL, OPT_COM_PORT}),
     "", B({IAC, DONT, OPT_COM_PORT})},
    {"a refusal of what is off is not answered", "", B({IAC, WONT, OPT_ECHO, IAC, DONT, OPT_ECHO}),
     "", ""},
    {"refusing what was offered is not answered", "",
     B({IAC, DONT, OPT_BINARY, IAC, WONT, OPT_SGA}), "", ""},
    {"switching off what is on is agreed once", kAgreeAll,
     B({IAC, DONT, OPT_BINARY, IAC, DONT, OPT_BINARY, IAC, WONT, OPT_SGA}), "",
     B({IAC, WONT, OPT_BINARY, IAC, DONT, OPT_SGA})},
    {"and asked again it is on again", kAgreeAll + B({IAC, WONT, OPT_BINARY}),
     B({IAC, WILL, OPT_BINARY}), "", B({IAC, DO, OPT_BINARY})},
    {"commands without options are dropped", "",
     B({'a', IAC, NOP, IAC, GA, IAC, AYT, IAC, DM, IAC,
        BRK, IAC, IP,  IAC, AO, IAC, EC,  IAC, EL, 'b'}),
     "ab", ""},
    {"a stray SE and an undefined command are dropped", "", B({'a', IAC, SE, IAC, 17, 'b'}), "ab",
     ""},
    {"a sub-negotiation of another option is read and dropped", "",
     B({'x', IAC, SB, 24, 1, IAC, SE, 'y'}), "xy", ""},
    {"IAC IAC inside a sub-negotiation does not end it", "",
     B({'x', IAC, SB, 24, IAC, IAC, 'q', IAC, SE, 'y'}), "xy", ""},
    {"a command inside a sub-negotiation ends it and counts", "",
     B({IAC, SB, 24, 1, 2, IAC, DO, OPT_ECHO, 'z'}), "z", B({IAC, WONT, OPT_ECHO})},
    {"an oversized sub-negotiation is dropped whole", "",
     B({IAC, SB, 24}) + std::string(TelnetCodec::kMaxSubnegotiation * 3, 'q') + B({IAC, SE}) +
         "after",
     "after", ""},
    {"outside binary mode a bare carriage return comes as CR NUL", "",
     B({'a', '\r', 0, 'b', '\r', '\n'}), "a\rb\r\n", ""},
    {"CR then IAC IAC outside binary mode", "", B({'\r', IAC, IAC}), B({'\r', 255}), ""},
    {"in binary mode a NUL after a carriage return is data", kAgreeAll, B({'a', '\r', 0, 'b'}),
     B({'a', '\r', 0, 'b'}), ""},
    {"serial port control reports before the agreement change nothing", "",
     Sb({CPC_SERVER + CPC_SET_DATASIZE, 7}) + "ok", "ok", ""},
};

TEST(TelnetCodec, ReceivedBytesPartIntoDataAndAnswers) {
    for (const ReceiveCase &c : kReceiveCases) {
        // Whole, and cut after every byte: the same data and the same answers.
        for (size_t step : {size_t(0), size_t(1), size_t(2), size_t(5)}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(step));
            // A fresh codec for each size, since it remembers which options are on and which
            // requests it has answered.
            TelnetCodec codec = Started();
            Feed(codec, c.before);
            const Parted got = Feed(codec, c.input, step);
            EXPECT_EQ(Hex(got.data), Hex(c.data));
            EXPECT_EQ(Hex(got.replies), Hex(c.replies));
            EXPECT_TRUE(got.notices.empty());
        }
    }
}

TEST(TelnetCodec, BinaryModeFollowsTheAgreementEachWay) {
    TelnetCodec c = Started();
    // DO asks this side to send binary and WILL says the server will, so each switches one
    // direction and leaves the other as it was.
    Feed(c, B({IAC, DO, OPT_BINARY}));
    EXPECT_TRUE(c.binaryOut());
    EXPECT_FALSE(c.binaryIn());
    Feed(c, B({IAC, WILL, OPT_BINARY}));
    EXPECT_TRUE(c.binaryIn());
    Feed(c, B({IAC, WONT, OPT_BINARY, IAC, DONT, OPT_BINARY}));
    EXPECT_FALSE(c.binaryIn());
    EXPECT_FALSE(c.binaryOut());
}

struct EscapeCase {
    const char *what;
    bool binary;
    std::string data, wire;
};

// Outside binary mode a carriage return not followed by a line feed gains a NUL, so the eight
// bytes of "db 30:0\r" go out as nine. A 255 is doubled in either mode, or the server would take
// it for the start of a command.
const EscapeCase kEscapeCases[] = {
    {"plain text", true, "r\r", "r\r"},
    {"IAC doubled", true, B({'a', 255, 'b', 255}), B({'a', 255, 255, 'b', 255, 255})},
    {"a carriage return goes as is in binary mode", true, B({'\r', 0, '\r'}), B({'\r', 0, '\r'})},
    {"outside binary mode a bare carriage return is CR NUL", false, "db 30:0\r",
     B({'d', 'b', ' ', '3', '0', ':', '0', '\r', 0})},
    {"outside binary mode CR LF stays", false, "a\r\nb", "a\r\nb"},
    {"outside binary mode IAC is doubled too", false, B({255, '\r'}), B({255, 255, '\r', 0})},
    {"nothing", true, "", ""},
};

TEST(TelnetCodec, DataToSendIsEscaped) {
    for (const EscapeCase &c : kEscapeCases) {
        SCOPED_TRACE(c.what);
        TelnetCodec codec = Started();
        if (c.binary)
            Feed(codec, B({IAC, DO, OPT_BINARY}));
        ASSERT_EQ(codec.binaryOut(), c.binary);
        std::string wire = "<";
        codec.escape(c.data.data(), c.data.size(), &wire);
        EXPECT_EQ(Hex(wire), Hex("<" + c.wire)) << "appended to what was there";
    }
}

// The settings as Zelvon sends them for the record's 115200 8N1 line: rate, size, parity,
// stop bits, no flow control, DTR on, RTS on.
const std::string k115200_8N1 =
    Sb({CPC_SET_BAUDRATE, 0x00, 0x01, 0xC2, 0x00}) + Sb({CPC_SET_DATASIZE, 8}) +
    Sb({CPC_SET_PARITY, 1}) + Sb({CPC_SET_STOPSIZE, 1}) + Sb({CPC_SET_CONTROL, CONTROL_NO_FLOW}) +
    Sb({CPC_SET_CONTROL, CONTROL_DTR_ON}) + Sb({CPC_SET_CONTROL, CONTROL_RTS_ON});

// The server answers with the command code raised by CPC_SERVER. The rate goes as four bytes,
// highest first: 0x0001C200 is 115200.
const std::string kAnswers115200_8N1 =
    Sb({CPC_SERVER + CPC_SET_BAUDRATE, 0x00, 0x01, 0xC2, 0x00}) +
    Sb({CPC_SERVER + CPC_SET_DATASIZE, 8}) + Sb({CPC_SERVER + CPC_SET_PARITY, 1}) +
    Sb({CPC_SERVER + CPC_SET_STOPSIZE, 1}) + Sb({CPC_SERVER + CPC_SET_CONTROL, 1});

// Only the rate is named: the other members keep their defaults, which must be 8N1 with DTR and
// RTS on for k115200_8N1 to match.
const RemoteLine kLine115200{.bitRate = 115200};

TEST(TelnetCodec, TheLineGoesOnceTheServerAgreesAndItsAnswersAreSaidOnce) {
    TelnetCodec c = Started();
    std::string out;
    c.setLine(kLine115200, &out);
    EXPECT_EQ(out, "") << "nothing before the server agrees";
    // The line set earlier was kept, and the agreement is what sends it.
    Parted got = Feed(c, B({IAC, DO, OPT_COM_PORT}));
    EXPECT_TRUE(c.comPortAgreed());
    EXPECT_FALSE(c.lineReported()) << "asked, not answered";
    EXPECT_EQ(Hex(got.replies), Hex(k115200_8N1)) << "the agreement answers with the settings";
    // The answers come cut anywhere, with data between them.
    got = Feed(c, "boot:" + kAnswers115200_8N1 + "ok", 3);
    EXPECT_EQ(got.data, "boot:ok");
    EXPECT_EQ(got.replies, "");
    // Rate, size, parity and stop bits are all in, so they make one notice. Pieces of three bytes
    // cut through the reports, and the data around them must still come out joined.
    EXPECT_EQ(got.notices, std::vector<std::string>{"115200 8N1 set by the server"});
    EXPECT_TRUE(c.lineReported());
    // A server that reports again is not said again.
    got = Feed(c, kAnswers115200_8N1);
    EXPECT_TRUE(got.notices.empty());
    // A new line is sent at once and its answers said once more.
    out.clear();
    // With the agreement in place setLine writes at once. 9600 is 0x2580, and the record's parity
    // 2 goes out as 3.
    c.setLine({.bitRate = 9600, .dataBits = 7, .parity = 2, .stopBits = 2}, &out);
    EXPECT_EQ(Hex(out),
              Hex(Sb({CPC_SET_BAUDRATE, 0, 0, 0x25, 0x80}) + Sb({CPC_SET_DATASIZE, 7}) +
                  Sb({CPC_SET_PARITY, 3}) + Sb({CPC_SET_STOPSIZE, 2}) +
                  Sb({CPC_SET_CONTROL, CONTROL_NO_FLOW}) + Sb({CPC_SET_CONTROL, CONTROL_DTR_ON}) +
                  Sb({CPC_SET_CONTROL, CONTROL_RTS_ON})));
    // What the server reports is what is said, not what was asked.
    got =
        Feed(c, Sb({CPC_SERVER + CPC_SET_BAUDRATE, 0, 0, 0x4B, 0}) +
                    Sb({CPC_SERVER + CPC_SET_DATASIZE, 8}) + Sb({CPC_SERVER + CPC_SET_PARITY, 3}));
    EXPECT_TRUE(got.notices.empty()) << "the stop bits are not answered yet";
    // The fourth value completes the set. 0x4B00 is 19200, parity 3 is even and stop size 3 is one
    // and a half, so the notice reads 19200 8E1.5 though 9600 7E2 was asked for.
    got = Feed(c, Sb({CPC_SERVER + CPC_SET_STOPSIZE, 3}));
    EXPECT_EQ(got.notices, std::vector<std::string>{"19200 8E1.5 set by the server"});
    EXPECT_EQ(c.reported().bitRate, 19200u);
}

TEST(TelnetCodec, TheRecordsParityStopBitsAndModemLinesOnTheWire) {
    struct Case {
        RemoteLine line;
        std::string settings;
    };
    // The record's numbers are not the wire's. Parity goes out one higher (1 as 2, 4 as 5); stop
    // bits 0, 1 and 2 go out as 1, 3 and 2, with 3 meaning one and a half. The rate 300 is 0x012C,
    // sent as 0, 0, 1, 0x2C.
    const Case cases[] = {
        {{.bitRate = 300, .dataBits = 5, .parity = 1, .stopBits = 1},
         Sb({CPC_SET_BAUDRATE, 0, 0, 1, 0x2C}) + Sb({CPC_SET_DATASIZE, 5}) +
             Sb({CPC_SET_PARITY, 2}) + Sb({CPC_SET_STOPSIZE, 3})},
        {{.bitRate = 1200, .dataBits = 6, .parity = 3, .stopBits = 0},
         Sb({CPC_SET_BAUDRATE, 0, 0, 4, 0xB0}) + Sb({CPC_SET_DATASIZE, 6}) +
             Sb({CPC_SET_PARITY, 4}) + Sb({CPC_SET_STOPSIZE, 1})},
        {{.bitRate = 2400, .dataBits = 8, .parity = 4, .stopBits = 2},
         Sb({CPC_SET_BAUDRATE, 0, 0, 9, 0x60}) + Sb({CPC_SET_DATASIZE, 8}) +
             Sb({CPC_SET_PARITY, 5}) + Sb({CPC_SET_STOPSIZE, 2})},
        // A rate byte of 255 is doubled inside the sub-negotiation.
        {{.bitRate = 0x01FF, .dataBits = 8},
         B({IAC, SB, OPT_COM_PORT, CPC_SET_BAUDRATE, 0, 0, 1, 0xFF, 0xFF, IAC, SE}) +
             Sb({CPC_SET_DATASIZE, 8}) + Sb({CPC_SET_PARITY, 1}) + Sb({CPC_SET_STOPSIZE, 1})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.bitRate);
        TelnetCodec codec = Started();
        Feed(codec, B({IAC, DO, OPT_COM_PORT}));
        std::string out;
        codec.setLine(c.line, &out);
        EXPECT_EQ(Hex(out), Hex(c.settings + Sb({CPC_SET_CONTROL, CONTROL_NO_FLOW}) +
                                Sb({CPC_SET_CONTROL, CONTROL_DTR_ON}) +
                                Sb({CPC_SET_CONTROL, CONTROL_RTS_ON})));
    }
    TelnetCodec codec = Started();
    Feed(codec, B({IAC, DO, OPT_COM_PORT}));
    std::string out;
    codec.setLine({.bitRate = 9600, .dtr = false, .rts = false}, &out);
    // The two commands must stand side by side, DTR before RTS.
    EXPECT_NE(
        out.find(Sb({CPC_SET_CONTROL, CONTROL_DTR_OFF}) + Sb({CPC_SET_CONTROL, CONTROL_RTS_OFF})),
        std::string::npos)
        << Hex(out);
}

TEST(TelnetCodec, ARefusalOfTheSerialPortControlIsSaidOnce) {
    TelnetCodec c = Started();
    std::string out;
    c.setLine(kLine115200, &out);
    Parted got = Feed(c, B({IAC, DONT, OPT_COM_PORT, IAC, DONT, OPT_COM_PORT}));
    EXPECT_EQ(got.replies, "") << "a refusal of an offer is not answered";
    ASSERT_EQ(got.notices.size(), 1u);
    EXPECT_NE(got.notices[0].find("plain telnet link"), std::string::npos) << got.notices[0];
    EXPECT_FALSE(c.comPortAgreed());
    // Flipped on and off it is said no more, and the settings go at most kMaxEnablings times.
    std::string flips;
    // Each DO switches the control on and could bring out the settings again, and each DONT
    // switches it off; the fifty rounds are there to run past the limit.
    for (int i = 0; i < 50; ++i)
        flips += B({IAC, DO, OPT_COM_PORT, IAC, DONT, OPT_COM_PORT});
    got = Feed(c, flips);
    EXPECT_TRUE(got.notices.empty());
    size_t sent = 0;
    for (size_t at = got.replies.find(k115200_8N1); at != std::string::npos;
         at = got.replies.find(k115200_8N1, at + 1))
        ++sent;
    EXPECT_EQ(sent, size_t(TelnetCodec::kMaxEnablings));
    // Past that the server's request is refused like any other.
    got = Feed(c, B({IAC, DO, OPT_COM_PORT}));
    // The count stays with the codec across reads, so the refusal holds for a later request too.
    EXPECT_EQ(Hex(got.replies), Hex(B({IAC, WONT, OPT_COM_PORT})));
}

TEST(TelnetCodec, TheBreakTakesTheSerialPortControlWhereTheServerAgreed) {
    TelnetCodec plain = Started();
    std::string on, off;
    // Without the agreement the break is a single telnet command, sent when it is switched on;
    // switching it off writes nothing.
    plain.breakCommand(true, &on);
    plain.breakCommand(false, &off);
    EXPECT_EQ(Hex(on), Hex(B({IAC, BRK})));
    EXPECT_EQ(off, "") << "the telnet break has no end of its own";

    TelnetCodec control = Started();
    Feed(control, B({IAC, DO, OPT_COM_PORT}));
    // Emptied so that the bytes of the first codec cannot mix with those of the second.
    on.clear();
    off.clear();
    control.breakCommand(true, &on);
    control.breakCommand(false, &off);
    EXPECT_EQ(Hex(on), Hex(Sb({CPC_SET_CONTROL, CONTROL_BREAK_ON})));
    EXPECT_EQ(Hex(off), Hex(Sb({CPC_SET_CONTROL, CONTROL_BREAK_OFF})));
}

TEST(TelnetCodec, TheServersRequestForASignatureIsAnsweredAFewTimes) {
    TelnetCodec c = Started();
    Feed(c, B({IAC, DO, OPT_COM_PORT}));
    // A signature report without text is a request and gets the name; one with text is the server
    // telling its own.
    Parted got = Feed(c, Sb({CPC_SERVER + CPC_SIGNATURE}));
    EXPECT_EQ(Hex(got.replies), Hex(Sb({CPC_SIGNATURE, 'Z', 'e', 'l', 'v', 'o', 'n'})));
    got = Feed(c, Sb({CPC_SERVER + CPC_SIGNATURE, 's', 'e', 'r'}));
    EXPECT_EQ(got.replies, "") << "the server's own signature asks nothing";
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += Sb({CPC_SERVER + CPC_SIGNATURE});
    got = Feed(c, many);
    // One answer is 12 bytes: three to open, the code, six letters and two to close. Fewer than 44
    // bytes therefore allows three answers at most for the hundred requests.
    EXPECT_LT(got.replies.size(), 11u * 4) << "a few answers, then none";
}

TEST(TelnetCodec, MalformedReportsChangeNothing) {
    TelnetCodec c = Started();
    std::string out;
    c.setLine(kLine115200, &out);
    // The control is agreed, so it is the form of the reports below, and not a missing agreement,
    // that keeps them out.
    Feed(c, B({IAC, DO, OPT_COM_PORT}));
    // A rate of the wrong length, empty values, a truncated and an oversized report.
    const Parted got =
        Feed(c, Sb({CPC_SERVER + CPC_SET_BAUDRATE, 1, 2}) + Sb({CPC_SERVER + CPC_SET_DATASIZE}) +
                    Sb({CPC_SERVER + CPC_SET_PARITY, 1, 2}) + B({IAC, SB, OPT_COM_PORT}) +
                    std::string(200, char(CPC_SERVER + CPC_SET_STOPSIZE)) + B({IAC, SE}) + "x");
    EXPECT_EQ(got.data, "x");
    EXPECT_TRUE(got.notices.empty());
    // The two-byte rate left no trace: the reported rate is still that of a fresh RemoteLine.
    EXPECT_EQ(c.reported().bitRate, RemoteLine{}.bitRate);
}

// Whatever a server sends, what the codec answers stays within the input plus its allowance.
TEST(TelnetCodec, AnswersAreBoundedByWhatArrived) {
    const std::string floods[] = {
        [] {
            std::string s;
            // An agreement of 3 bytes can bring out 52 bytes of settings (10 for the rate, 7 for
            // each of the six others), so without the limit on enablings the answers would outgrow
            // the input.
            for (int i = 0; i < 4000; ++i)
                s += B({IAC, DO, OPT_COM_PORT, IAC, DONT, OPT_COM_PORT});
            return s;
        }(),
        [] {
            std::string s;
            // i % 256 runs through every option number, 255 among them, and i * 7 % 256 does too
            // in another order, as 7 and 256 share no factor.
            for (int i = 0; i < 4000; ++i)
                s += B({IAC, DO, i % 256, IAC, WILL, (i * 7) % 256, IAC, WONT, i % 256});
            return s;
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 4000; ++i)
                s += Sb({CPC_SERVER + CPC_SIGNATURE});
            return s;
        }(),
    };
    for (const std::string &flood : floods) {
        TelnetCodec c = Started();
        std::string out;
        c.setLine(kLine115200, &out);
        // Seven shares no factor with the groups of 6 and 9 bytes that make up the floods, so the
        // cuts fall at every place in a group.
        const Parted got = Feed(c, flood, 7);
        EXPECT_LE(got.replies.size(), flood.size() + TelnetCodec::kReplyAllowance);
        EXPECT_LE(got.notices.size(), 4u);
    }
}

TEST(TelnetCodec, LinesAreDescribedAsSerialLinesAreNamed) {
    struct Case {
        RemoteLine line;
        const char *text;
    };
    // Parity 1, 2 and 3 read O, E and M, and stop bits 1 and 2 read 1.5 and 2. In the last row the
    // size, the parity and the stop bits are each out of range and each become a '?', so a text
    // still comes out.
    const Case cases[] = {
        {{.bitRate = 115200}, "115200 8N1"},
        {{.bitRate = 9600, .dataBits = 7, .parity = 2}, "9600 7E1"},
        {{.bitRate = 300, .dataBits = 5, .parity = 1, .stopBits = 1}, "300 5O1.5"},
        {{.bitRate = 1200, .dataBits = 6, .parity = 3, .stopBits = 2}, "1200 6M2"},
        {{.bitRate = 0, .dataBits = 9, .parity = 0xFF, .stopBits = 0xFF}, "0 ???"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DescribeRemoteLine(c.line), c.text);
}

} // namespace
