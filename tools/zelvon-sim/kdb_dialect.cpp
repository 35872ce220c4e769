// Linux's kdb, prompt [0]kdb>: mdr and md1cN dumps (zero rows suppressed) and its more> pager.
//
//   mdr ADDR COUNT   COUNT bytes in one run of hex
//   md1cCOUNT ADDR   rows of 16 bytes; of a run of zero rows only the first and last show
//   set LINES N      pages of N lines (24 at first; 0: no pager)
// The pager shows a page less one line and a more> prompt, then space lets a page more out,
// return a line and q none. A word that is no command is read as an address and echoed with
// its value; an address may be a symbol of the image (sim_job0), as kdb knows the kernel's.
#include "tools/zelvon-sim/command_words.h"
#include "tools/zelvon-sim/dialect.h"
#include "tools/zelvon-sim/dump_rows.h"
#include "tools/zelvon-sim/memory_image.h"
#include "tools/zelvon-sim/session.h"

#include <algorithm>

namespace {

std::string BadAddress(uint64_t address) {
    return Format("kdb_getarea_size: Bad address 0x%llx\r\n",
                  static_cast<unsigned long long>(address));
}

// md's rows of 16 bytes; a run of more than two zero rows shows its first and last row and,
// between them, one line that says which rows were left out.
std::vector<std::string> Rows(uint64_t address, uint64_t repeat) {
    std::vector<std::string> rows;
    while (repeat > 0) {
        uint64_t z = 0;
        for (uint8_t v; z < repeat && ReadVirtual(address + z, &v) && v == 0;)
            ++z;
        const uint64_t n = std::min<uint64_t>(16, repeat);
        const std::string row = Format("0x%016llx ", static_cast<unsigned long long>(address));
        const std::vector<uint8_t> bytes = ReadBytes(address, n, ReadVirtual);
        if (bytes.size() < n) {
            rows.push_back(row + HexBytes(bytes, "%02x ") + BadAddress(address + bytes.size()));
            return rows;
        }
        rows.push_back(row + HexBytes(bytes, "%02x ") + std::string(size_t((16 - n) * 3 + 1), ' ') +
                       " " + PrintableChars(bytes) + "\r\n");
        address += n;
        repeat -= n;
        const uint64_t zeroRows = (z + 15) / 16;
        if (zeroRows > 2) {
            const uint64_t s = 16 * (zeroRows - 2);
            rows.push_back(Format("0x%016llx-0x%016llx zero suppressed\r\n",
                                  static_cast<unsigned long long>(address),
                                  static_cast<unsigned long long>(address + s - 1)));
            address += s;
            repeat -= s;
        }
    }
    return rows;
}

// A symbol of the image, as kdb's kallsyms knows the kernel's.
const ImageBlock *Symbol(const std::string &word) {
    for (const ImageBlock &b : ImageBlocks())
        if (b.symbol && word == b.symbol)
            return &b;
    return nullptr;
}

// An address as kdb reads one: a number, or a symbol.
bool ReadAddress(const std::string &word, uint64_t *address) {
    if (const ImageBlock *b = Symbol(word)) {
        *address = b->base;
        return true;
    }
    return ParseNumber(word, address, true);
}

bool Command(Session &s, const std::string &cmd, const std::vector<std::string> &w) {
    uint64_t address = 0, count = 0;
    if (cmd == "set") {
        if (w.size() == 2 && w[0] == "LINES" && ParseNumber(w[1], &count, false))
            s.setPageLines(size_t(std::min<uint64_t>(count, 1000000)));
        return true;
    }
    if (cmd == "mdr") {
        if (w.size() != 2 || !ReadAddress(w[0], &address) || !ParseNumber(w[1], &count, false)) {
            s.say("Illegal numeric value\r\n");
            return true;
        }
        const uint64_t n = std::min<uint64_t>(count, kMaxDumpLength);
        const std::vector<uint8_t> bytes = ReadBytes(address, n, ReadVirtual);
        const std::string line = HexBytes(bytes, "%02x");
        if (bytes.size() < n) {
            s.say(line + BadAddress(address + bytes.size()));
            return true;
        }
        s.page({line + "\r\n"});
        return false;
    }
    // mdWcN ADDR: N words of W bytes; only bytes are offered here.
    if (cmd.size() > 4 && cmd.compare(0, 4, "md1c") == 0) {
        if (w.size() != 1 || !ParseNumber(cmd.substr(4), &count, false) ||
            !ReadAddress(w[0], &address)) {
            s.say("Illegal numeric value\r\n");
            return true;
        }
        s.page(Rows(address, std::min<uint64_t>(count, kMaxDumpLength)));
        return false;
    }
    if (const ImageBlock *b = Symbol(cmd)) {
        s.say(cmd +
              Format(" = 0x%016llx (%s)\r\n", static_cast<unsigned long long>(b->base), b->symbol));
        return true;
    }
    if (ParseNumber(cmd, &address, true)) {
        // As kdb does with a word that is no command: it reads it as an address.
        s.say(cmd + Format(" = 0x%016llx\r\n", static_cast<unsigned long long>(address)));
        return true;
    }
    s.say("Illegal numeric value\r\n");
    return true;
}

constexpr PagerKey kPagerKeys[] = {
    {'q', PagerStep::Quit},
    {'\r', PagerStep::Line},
    {'\n', PagerStep::Line},
    {' ', PagerStep::Page},
};

} // namespace

extern const Dialect kKdbDialect = {
    .name = "kdb",
    .prompt = "[0]kdb> ",
    .pager = {.pageLines = 24, .prompt = "more> ", .quitReply = "\r\n", .keys = kPagerKeys},
    .command = Command,
};
