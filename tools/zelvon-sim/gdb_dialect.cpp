// gdb, prompt (gdb): x/COUNTxb dumps with styled, symbol-labelled addresses, and gdb's pager.
//
//   x/COUNTxb ADDR            rows of 8 bytes; ADDR a number or &SYMBOL, a named block of the
//                             image (&g_sim_task, &tcb_idle, &tcb_init, &ptda)
//   set pagination on|off     the pager, with pages of 24 lines, or none
//   set height N              pages of N lines (0: no pager)
//   set style enabled on|off  addresses and symbols in colour (on at first)
// The pager shows a page less one line, then return lets a page more out, c all the rest
// and q none.
#include "tools/zelvon-sim/command_words.h"
#include "tools/zelvon-sim/dialect.h"
#include "tools/zelvon-sim/dump_rows.h"
#include "tools/zelvon-sim/memory_image.h"
#include "tools/zelvon-sim/session.h"

#include <algorithm>
#include <cstdlib>

namespace {

// An address as gdb labels it: with the symbol it lies in and its offset there.
std::string Label(uint64_t a, bool styled) {
    uint32_t linear = 0;
    std::string text = styled ? Format("\033[34m0x%llx\033[m", static_cast<unsigned long long>(a))
                              : Format("0x%llx", static_cast<unsigned long long>(a));
    if (!LinearOf(a, &linear))
        return text;
    for (const ImageBlock &b : ImageBlocks()) {
        if (!b.symbol || linear < b.base || linear >= b.base + b.extent)
            continue;
        std::string name = b.symbol;
        if (linear > b.base)
            name += Format("+%u", linear - b.base);
        return text + " <" + (styled ? "\033[33m" + name + "\033[m" : name) + ">";
    }
    return text;
}

// A number, or &SYMBOL for a named block's linear address.
bool ReadAddress(const std::string &word, uint64_t *address) {
    bool found = ParseNumber(word, address, false);
    for (const ImageBlock &b : ImageBlocks())
        if (b.symbol && word == std::string("&") + b.symbol) {
            *address = b.base;
            found = true;
        }
    return found;
}

bool Set(Session &s, const std::vector<std::string> &w) {
    if (w.size() == 2 && w[0] == "pagination")
        s.setPageLines(w[1] == "off" ? 0 : 24);
    else if (w.size() == 3 && w[0] == "style" && w[1] == "enabled")
        s.setStyled(w[2] != "off");
    else if (w.size() == 2 && w[0] == "height")
        s.setPageLines(w[1] == "0" ? 0 : size_t(std::atoi(w[1].c_str())));
    return true;
}

bool Command(Session &s, const std::string &cmd, const std::vector<std::string> &w) {
    if (cmd == "set")
        return Set(s, w);
    if (cmd.size() < 2 || cmd.compare(0, 2, "x/") != 0) {
        s.say("Undefined command: \"" + cmd + "\".  Try \"help\".\r\n");
        return true;
    }
    uint64_t count = 0, address = 0;
    char fmt = 0, unit = 0;
    if (w.size() != 1 || !ReadFormat(cmd.substr(1), &count, &fmt, &unit) || fmt != 'x' ||
        unit != 'b') {
        s.say("A syntax error in expression, near `'.\r\n");
        return true;
    }
    if (!ReadAddress(w[0], &address)) {
        s.say("No symbol \"" + w[0] + "\" in current context.\r\n");
        return true;
    }
    std::vector<std::string> rows;
    for (uint64_t i = 0; i < count; i += 8) {
        const uint64_t n = std::min<uint64_t>(count, i + 8) - i;
        const std::vector<uint8_t> bytes = ReadBytes(address + i, n, ReadVirtual);
        std::string row = Label(address + i, s.styled()) + ":" + HexBytes(bytes, "\t0x%02x");
        if (bytes.size() < n) {
            rows.push_back(row +
                           Format("\tCannot access memory at address 0x%llx\r\n",
                                  static_cast<unsigned long long>(address + i + bytes.size())));
            break;
        }
        rows.push_back(row + "\r\n");
    }
    s.page(rows);
    return false;
}

constexpr PagerKey kPagerKeys[] = {
    {'q', PagerStep::Quit},
    {'c', PagerStep::Rest},
    {'\r', PagerStep::Page},
    {'\n', PagerStep::Page},
};

} // namespace

extern const Dialect kGdbDialect = {
    .name = "gdb",
    .prompt = "(gdb) ",
    .styled = true,
    .pager = {.pageLines = 24,
              .prompt = "--Type <RET> for more, q to quit, c to continue without paging--",
              .quitReply = "Quit\r\n",
              .keys = kPagerKeys},
    .command = Command,
};
