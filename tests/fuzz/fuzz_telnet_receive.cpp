// Fuzz target: what a telnet server sends, through the telnet codec in reads cut where the
// input says. Whatever the cuts, the data and the answers are the same; the data holds only
// bytes of the input in their order; the answers are well-formed telnet and no longer than
// the input plus the codec's allowance; notices wait a few at a time; two codecs that answer
// each other fall silent; and data escaped for sending comes back the same.
//
// Input: a byte that seeds the cut points, a byte of choices (bit 0: the line is set before
// the server speaks, bit 1: binary mode is agreed first), then the bytes the server sends.
#include "core/telnet_codec.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace telnet;

struct Result {
    std::string data, replies;
    size_t mostNotices = 0;
};

const RemoteLine kLine{.bitRate = 115200, .dataBits = 7, .parity = 2};
const std::string kBinary = {char(IAC), char(DO),   char(OPT_BINARY),
                             char(IAC), char(WILL), char(OPT_BINARY)};

FUZZ_UNTRACED size_t PendingNotices(TelnetCodec &c, std::vector<std::string> *taken) {
    size_t n = 0;
    for (std::string s; !(s = c.takeNotice()).empty(); ++n)
        taken->push_back(s);
    return n;
}

Result Receive(TelnetCodec &codec, const std::string &in, uint8_t seed) {
    Result r;
    std::vector<uint8_t> buf;
    std::vector<std::string> notices;
    uint32_t state = seed * 2654435761u + 1;
    for (size_t pos = 0; pos < in.size();) {
        state = state * 1103515245u + 12345u;
        const size_t len = seed == 0 ? in.size() : 1 + (state >> 16) % 23;
        buf.assign(in.begin() + long(pos), in.begin() + long(std::min(in.size(), pos + len)));
        pos += buf.size();
        const size_t n = codec.receive(buf.data(), buf.size(), &r.replies);
        FUZZ_CHECK(n <= buf.size(), "a read came out longer than it went in");
        r.data.append(reinterpret_cast<const char *>(buf.data()), n);
        // The notices are left waiting in one of the two runs, taken after each read in the
        // other: either way no more than a few wait.
        if (seed & 1)
            r.mostNotices = std::max(r.mostNotices, PendingNotices(codec, &notices));
    }
    r.mostNotices = std::max(r.mostNotices, PendingNotices(codec, &notices));
    for (const std::string &n : notices)
        FUZZ_CHECK(n.size() < 200, "a notice of " + std::to_string(n.size()) + " bytes");
    return r;
}

TelnetCodec Started(uint8_t choices, std::string *out) {
    TelnetCodec c;
    *out = c.start();
    if (choices & 2)
        c.receive(reinterpret_cast<uint8_t *>(std::string(kBinary).data()), kBinary.size(), out);
    if (choices & 1)
        c.setLine(kLine, out);
    return c;
}

// Answers are commands only: option verbs, and sub-negotiations of the serial port control.
FUZZ_UNTRACED void CheckWellFormed(const std::string &r) {
    size_t i = 0;
    while (i < r.size()) {
        FUZZ_CHECK(uint8_t(r[i]) == IAC && i + 1 < r.size(), "an answer holds data: " + Shown(r));
        const uint8_t verb = uint8_t(r[i + 1]);
        if (verb >= WILL) {
            FUZZ_CHECK(i + 2 < r.size(), "an option verb cut short: " + Shown(r));
            i += 3;
            continue;
        }
        FUZZ_CHECK(verb == SB && i + 2 < r.size() && uint8_t(r[i + 2]) == OPT_COM_PORT,
                   "an answer that is no command: " + Shown(r));
        size_t j = i + 3;
        for (;;) {
            FUZZ_CHECK(j + 1 < r.size(), "a sub-negotiation without its end: " + Shown(r));
            if (uint8_t(r[j]) != IAC) {
                ++j;
                continue;
            }
            if (uint8_t(r[j + 1]) == IAC) {
                j += 2;
                continue;
            }
            FUZZ_CHECK(uint8_t(r[j + 1]) == SE, "a command inside a sub-negotiation: " + Shown(r));
            break;
        }
        i = j + 2;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t seed = data[0], choices = data[1];
    const std::string in(reinterpret_cast<const char *>(data + 2), size - 2);

    std::string opening;
    TelnetCodec whole = Started(choices, &opening), cut = Started(choices, &opening);
    const Result a = Receive(whole, in, 0), b = Receive(cut, in, seed);
    FUZZ_CHECK(a.data == b.data,
               "the cuts changed the data: \"" + Shown(a.data) + "\", \"" + Shown(b.data) + "\"");
    FUZZ_CHECK(a.replies == b.replies, "the cuts changed the answers: \"" + Shown(a.replies) +
                                           "\", \"" + Shown(b.replies) + "\"");
    FUZZ_CHECK(a.replies.size() <= in.size() + TelnetCodec::kReplyAllowance,
               std::to_string(a.replies.size()) + " bytes of answers to " +
                   std::to_string(in.size()));
    FUZZ_CHECK(a.mostNotices <= 4 && b.mostNotices <= 4, "notices pile up");
    CheckWellFormed(a.replies);

    size_t i = 0;
    for (char c : a.data) {
        while (i < in.size() && in[i] != c)
            ++i;
        FUZZ_CHECK(i < in.size(), "a byte of data the input does not have there");
        ++i;
    }
    // Without commands, every byte is data (outside binary mode a NUL after CR aside).
    if (in.find(char(IAC)) == std::string::npos && (choices & 2))
        FUZZ_CHECK(a.data == in, "data without commands was changed: " + Shown(a.data));

    // Two codecs answering each other fall silent: nobody answers an answer for ever.
    TelnetCodec peer;
    std::string toPeer = a.replies, toUs;
    for (int round = 0; !toPeer.empty(); ++round) {
        FUZZ_CHECK(round < 64, "two codecs go on answering each other: " + Shown(toPeer));
        std::string buf = toPeer;
        toUs.clear();
        peer.receive(reinterpret_cast<uint8_t *>(buf.data()), buf.size(), &toUs);
        toPeer.clear();
        whole.receive(reinterpret_cast<uint8_t *>(toUs.data()), toUs.size(), &toPeer);
    }

    // Data escaped by one side in binary mode is the data the other side reads.
    TelnetCodec sender, reader;
    std::string ignored, wire;
    for (TelnetCodec *c : {&sender, &reader}) {
        std::string agree = kBinary;
        c->receive(reinterpret_cast<uint8_t *>(agree.data()), agree.size(), &ignored);
    }
    sender.escape(in.data(), in.size(), &wire);
    const size_t n =
        reader.receive(reinterpret_cast<uint8_t *>(wire.data()), wire.size(), &ignored);
    FUZZ_CHECK(std::string(wire.data(), n) == in, "escaped data did not come back the same");
    return 0;
}
