// U-Boot, prompt =>: md.b ADDR [COUNT] in hexadecimal; reading unmapped memory resets the board.
#include "tools/zelvon-sim/command_words.h"
#include "tools/zelvon-sim/dialect.h"
#include "tools/zelvon-sim/dump_rows.h"
#include "tools/zelvon-sim/memory_image.h"
#include "tools/zelvon-sim/session.h"

#include <algorithm>

namespace {

// Hexadecimal digits, with or without 0x before them.
bool ReadHex(const std::string &word, uint32_t *value) {
    return ParseHex(word.compare(0, 2, "0x") == 0 ? word.substr(2) : word, value);
}

// Rows of 16 bytes and their characters, 40 bytes at first.
bool Command(Session &s, const std::string &cmd, const std::vector<std::string> &w) {
    if (cmd != "md.b") {
        s.say("Unknown command '" + cmd + "' - try 'help'\r\n");
        return true;
    }
    uint32_t address = 0, count = 0x40;
    if (w.empty() || !ReadHex(w[0], &address) || (w.size() > 1 && !ReadHex(w[1], &count))) {
        s.say("Usage:\r\nmd - memory display\r\n");
        return true;
    }
    count = std::min(count, kMaxDumpLength);
    for (uint32_t i = 0; i < count; i += 16) {
        const uint32_t n = std::min(16u, count - i);
        const std::vector<uint8_t> bytes = ReadBytes(address + i, n, ReadVirtual);
        if (bytes.size() < n) {
            // A read of unmapped memory takes the board down; it starts again.
            s.row("\"Synchronous Abort\" handler, esr 0x96000004\r\nresetting ...\r\n"
                  "\r\n\r\nU-Boot 2023.01 (simulated)\r\n\r\n");
            return true;
        }
        s.row(Format("%08x:", address + i) + HexBytes(bytes, " %02x") +
              std::string(size_t(16 - n) * 3, ' ') + "  " + PrintableChars(bytes) + "\r\n");
    }
    return true;
}

} // namespace

extern const Dialect kUBootDialect = {
    .name = "u-boot",
    .prompt = "=> ",
    .command = Command,
};
