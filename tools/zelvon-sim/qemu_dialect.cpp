// QEMU's monitor, prompt (qemu): xp and x dumps of bytes, and an echo that redraws the line.
//
//   xp /COUNTxb ADDR   physical memory: the image at its linear addresses only
//   x /COUNTxb ADDR    virtual memory: the image at its linear addresses and at the direct map
// Rows of 8 bytes; a connection is greeted with the monitor's banner.
#include "tools/zelvon-sim/command_words.h"
#include "tools/zelvon-sim/dialect.h"
#include "tools/zelvon-sim/dump_rows.h"
#include "tools/zelvon-sim/memory_image.h"
#include "tools/zelvon-sim/session.h"

#include <algorithm>

namespace {

bool Command(Session &s, const std::string &cmd, const std::vector<std::string> &w) {
    if (cmd != "xp" && cmd != "x") {
        s.say("unknown command: '" + cmd + "'\r\n");
        return true;
    }
    uint64_t count = 0, address = 0;
    char fmt = 0, unit = 0;
    if (w.size() != 2 || !ReadFormat(w[0], &count, &fmt, &unit) || fmt != 'x' || unit != 'b' ||
        !ParseNumber(w[1], &address, false)) {
        s.say("invalid format or address\r\n");
        return true;
    }
    const ByteReader read = cmd == "xp" ? ReadPhysical : ReadVirtual;
    for (uint64_t i = 0; i < count; i += 8) {
        const uint64_t n = std::min<uint64_t>(count, i + 8) - i;
        const std::vector<uint8_t> bytes = ReadBytes(address + i, n, read);
        if (bytes.size() < n) {
            s.row(Format("%016llx: Cannot access memory\r\n",
                         static_cast<unsigned long long>(address + i)));
            return true;
        }
        s.row(Format("%016llx:", static_cast<unsigned long long>(address + i)) +
              HexBytes(bytes, " 0x%02x") + "\r\n");
    }
    return true;
}

} // namespace

extern const Dialect kQemuDialect = {
    .name = "qemu",
    .prompt = "(qemu) ",
    .greeting = "QEMU 7.2.0 monitor - type 'help' for more information\r\n",
    .redrawEcho = true,
    .command = Command,
};
