// The simulator's own debugger, prompt ##: db ADDR [lLEN] dumps memory, r shows the registers.
//
//   db ADDR [lLEN]  hex dump (ADDR: SEL:OFF, %LINEAR or OFF; LEN hexadecimal, 80 at first)
//   r               registers
//   help, ?         the commands
// Commands are read in any case.
#include "tools/zelvon-sim/command_words.h"
#include "tools/zelvon-sim/dialect.h"
#include "tools/zelvon-sim/dump_rows.h"
#include "tools/zelvon-sim/memory_image.h"
#include "tools/zelvon-sim/session.h"

#include <algorithm>

namespace {

constexpr uint32_t kDefaultDumpLength = 0x80;

// Reads ADDR as SEL:OFF, %LINEAR or OFF; a linear address is shown as one.
bool ReadAddress(const std::string &a, uint32_t *sel, uint32_t *off, bool *linear) {
    const size_t colon = a.find(':');
    if (a[0] == '%') {
        *linear = true;
        return ParseHex(a.substr(1), off);
    }
    if (colon != std::string::npos)
        return ParseHex(a.substr(0, colon), sel) && *sel <= 0xffff &&
               ParseHex(a.substr(colon + 1), off);
    return ParseHex(a, off);
}

// Rows of 16 bytes, the eighth and ninth parted by a hyphen, then the characters.
void Dump(Session &s, const std::vector<std::string> &w) {
    if (w.empty()) {
        s.say("Syntax error: db needs an address\r\n");
        return;
    }
    bool linear = false;
    uint32_t sel = 0x0160, off = 0;
    if (!ReadAddress(w[0], &sel, &off, &linear)) {
        s.say("Syntax error: bad address '" + w[0] + "'\r\n");
        return;
    }
    uint32_t len = kDefaultDumpLength;
    if (w.size() > 1) {
        if ((w[1][0] != 'l' && w[1][0] != 'L') || !ParseHex(w[1].substr(1), &len)) {
            s.say("Syntax error: bad length '" + w[1] + "'\r\n");
            return;
        }
        len = std::min(len, kMaxDumpLength);
    }
    const SessionOptions &o = s.options();
    for (uint32_t i = 0; i < len; i += 16) {
        const uint32_t at = off + i, count = std::min(16u, len - i);
        const std::vector<uint8_t> bytes = ReadBytes(at, count, ReadVirtual);
        if (bytes.size() < count) {
            s.row(Format("Page not present at %%%08x\r\n", at + uint32_t(bytes.size())));
            return;
        }
        std::string row = linear ? Format("%%%08x ", at) : Format("%04x:%08x ", sel, at);
        for (uint32_t j = 0; j < 16; ++j) {
            row += j < count ? Format("%02x", bytes[j]) : "  ";
            if (j < 15)
                row += j == 7 ? (j + 1 < count ? "-" : " ") : " ";
        }
        const bool stall = o.stallRows >= 0 && i / 16 == uint32_t(o.stallRows);
        s.row(row + "  " + PrintableChars(bytes) + "\r\n", stall ? o.stallMs : 0);
    }
}

bool Command(Session &s, const std::string &cmd, const std::vector<std::string> &w) {
    if (cmd == "db") {
        Dump(s, w);
    } else if (cmd == "r") {
        s.say("eax=00000000 ebx=0000fd2e ecx=00000010 edx=fff01234 esi=00001000 edi=00041000\r\n");
        s.say("eip=fff0a2c4 esp=00003fd0 ebp=00003ff8 iopl=0 -- -- -- nv up ei pl nz na po nc\r\n");
        s.say("cs=0158 ss=0160 ds=0160 es=0160 fs=0000 gs=0000  cr2=00000000 cr3=00001000\r\n");
    } else if (cmd == "help" || cmd == "?") {
        s.say("db ADDR [lLEN]  dump memory (ADDR: SEL:OFF, %LINEAR or OFF; LEN hex)\r\n");
        s.say("r               show the registers\r\n");
        s.say("flood N         print N numbered lines\r\n");
        s.say("help            this list\r\n");
        s.say("Ctrl-C breaks in; XOFF and XON pause and resume output.\r\n");
    } else {
        s.say("Syntax error: unknown command '" + cmd + "'\r\n");
    }
    return true;
}

} // namespace

extern const Dialect kClassicDialect = {
    .name = "classic",
    .prompt = "##",
    .foldCase = true,
    .command = Command,
};
