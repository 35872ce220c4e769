// The dialect table, the requests, and a decoder per dialect for rows as each debugger
// prints them:
//   kdb mdr      5aee0011...                         one line, two digits a byte, no address
//   kdb md1cN    0xffff888007000000 5a ee ... 11   Z...   16 a row, runs of zero rows left
//                0xffff888007000010-0xffff88800700002f zero suppressed
//   QEMU xp, x   0000000000100000: 0x5a 0xee ...      8 a row
//   gdb x/Nxb    0x555555558040 <g_sample>:\t0x5a\t0x00 ...   8 a row, the label optional
//   U-Boot md.b  07000000: 5a ee ... 11  Z...         16 a row
#include "structs/dump_dialects.h"

#include "core/link_state.h"
#include "structs/terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr DumpDialectRules kRules[] = {
    {DIALECT_CLASSIC, nullptr, 0},
    // One line of 2 characters a byte: the whole byte buffer fits.
    {DIALECT_KDB, "set LINES 10000\r", DUMP_BYTES_SIZE},
    // About 90 characters a row of 16.
    {DIALECT_KDB_MD, "set LINES 10000\r", 24576},
    // About 60 characters a row of 8.
    {DIALECT_QEMU_XP, nullptr, 16384},
    {DIALECT_QEMU_X, nullptr, 16384},
    // A row of 8 carries a symbol's name and offset: room for 100 characters a row.
    {DIALECT_GDB, "set pagination off\rset style enabled off\r", 12288},
    // About 85 characters a row of 16.
    {DIALECT_UBOOT, nullptr, 24576},
};
static_assert(std::size(kRules) == DIALECT_COUNT);

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits at s[*i]: at least one and at most 16 (a 64-bit address).
bool read_hex(std::string_view s, size_t *i, uint64_t *value) {
    size_t n = 0;
    uint64_t v = 0;
    for (int d; *i < s.size() && (d = hex_digit(s[*i])) >= 0; ++*i, ++n)
        v = (v << 4) | uint64_t(d);
    *value = v;
    return n >= 1 && n <= 16;
}

bool starts_with(std::string_view s, size_t i, std::string_view prefix) {
    return s.substr(i, prefix.size()) == prefix;
}

// One line of a reply, as the decoders classify it.
struct Row {
    enum Kind {
        Data,  // an address and values (possibly none, then an error or the end stands)
        Zeros, // a run of zero bytes from address to last, both included
        Other, // not a row: the prompt after the dump, an error message, a refused command
    } kind = Other;
    uint64_t address = 0;
    uint64_t last = 0;
    uint8_t values[16] = {};
    int n = 0;
    bool error = false; // the debugger said it cannot read (what follows the values)
};

uint8_t byte_at(std::string_view s, size_t i) {
    return uint8_t(hex_digit(s[i]) << 4 | hex_digit(s[i + 1]));
}

bool two_digits(std::string_view s, size_t i) {
    return i + 2 <= s.size() && hex_digit(s[i]) >= 0 && hex_digit(s[i + 1]) >= 0 &&
           (i + 2 == s.size() || s[i + 2] == ' ');
}

// kdb's values, "5a ee 11 " (each followed by a blank), from s[i]; a second blank after a
// value starts the character column.
void read_kdb_values(std::string_view s, size_t i, Row *r) {
    while (r->n < 16 && two_digits(s, i)) {
        r->values[r->n++] = byte_at(s, i);
        i += 3;
        if (i >= s.size() || s[i] == ' ')
            return;
    }
}

// U-Boot's values, " 5a ee 11" (each after a blank), from s[i]; the character column stands
// after two blanks.
void read_uboot_values(std::string_view s, size_t i, Row *r) {
    while (r->n < 16 && i < s.size() && s[i] == ' ' && two_digits(s, i + 1)) {
        r->values[r->n++] = byte_at(s, i + 1);
        i += 3;
    }
}

// Values "0xNN" each after `separator` (QEMU: a blank, gdb: a tab).
void read_0x_values(std::string_view s, size_t i, char separator, Row *r) {
    while (r->n < 16 && i + 5 <= s.size() && s[i] == separator && s[i + 1] == '0' &&
           s[i + 2] == 'x' && hex_digit(s[i + 3]) >= 0 && hex_digit(s[i + 4]) >= 0 &&
           (i + 5 == s.size() || s[i + 5] == separator)) {
        r->values[r->n++] = byte_at(s, i + 3);
        i += 5;
    }
}

bool says_cannot_read(std::string_view s) {
    return s.find("Cannot access memory") != std::string_view::npos ||
           s.find("Bad address") != std::string_view::npos;
}

Row kdb_row(std::string_view s) {
    Row r;
    size_t i = 0;
    if (!starts_with(s, 0, "0x") || !read_hex(s, &(i = 2), &r.address))
        return r;
    if (starts_with(s, i, "-0x")) {
        size_t j = i + 3;
        if (read_hex(s, &j, &r.last) && s.substr(j) == " zero suppressed" && r.last >= r.address)
            r.kind = Row::Zeros;
        return r;
    }
    if (i >= s.size() || s[i] != ' ')
        return r;
    r.kind = Row::Data;
    read_kdb_values(s, i + 1, &r);
    r.error = says_cannot_read(s);
    return r;
}

Row qemu_row(std::string_view s) {
    Row r;
    size_t i = 0;
    if (!read_hex(s, &i, &r.address) || i >= s.size() || s[i] != ':')
        return r;
    r.kind = Row::Data;
    read_0x_values(s, i + 1, ' ', &r);
    r.error = says_cannot_read(s.substr(i));
    return r;
}

Row gdb_row(std::string_view s) {
    Row r;
    size_t i = 0;
    if (!starts_with(s, 0, "0x") || !read_hex(s, &(i = 2), &r.address))
        return r;
    if (starts_with(s, i, " <")) {
        // A symbol and offset; a C++ name may hold blanks and brackets, never a tab.
        const size_t tab = s.find('\t', i);
        const size_t close = s.rfind(">:", tab);
        if (close == std::string_view::npos || close < i)
            return r;
        i = close + 1;
    }
    if (i >= s.size() || s[i] != ':')
        return r;
    r.kind = Row::Data;
    read_0x_values(s, i + 1, '\t', &r);
    r.error = says_cannot_read(s.substr(i));
    return r;
}

Row uboot_row(std::string_view s) {
    Row r;
    size_t i = 0;
    if (!read_hex(s, &i, &r.address) || i >= s.size() || s[i] != ':')
        return r;
    r.kind = Row::Data;
    read_uboot_values(s, i + 1, &r);
    return r;
}

// The reply as rendered lines.
std::vector<std::string> rendered_lines(const char *text, size_t length) {
    if (const void *nul = std::memchr(text, '\0', length))
        length = size_t(static_cast<const char *>(nul) - text);
    std::vector<std::string> lines;
    std::string line;
    const char *p = text, *const end = text + length;
    while (p < end) {
        const char *e = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!e)
            e = end;
        RenderTerminalLine(std::string_view(p, size_t(e - p)), &line);
        lines.push_back(line);
        p = e + 1;
    }
    return lines;
}

// The first line after the echo of the request; 0 when no line holds the request.
size_t after_echo(const std::vector<std::string> &lines, std::string_view command) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (!command.empty() && lines[i].find(command) != std::string::npos)
            return i + 1;
    return 0;
}

bool blank(const std::string &line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

struct Sink {
    uint8_t *bytes;
    uint32_t limit; // the requested bytes, within the capacity
    DumpDecoded *out;
    bool full() const { return out->count >= limit; }
    void put(uint8_t v) {
        if (!full())
            bytes[out->count++] = v;
    }
};

// The rows of the md1c, xp/x, x/b and md.b dialects.
DecodeResult decode_rows(Row (*parse)(std::string_view), const std::vector<std::string> &lines,
                         size_t first, Sink sink) {
    DumpDecoded *out = sink.out;
    bool started = false;
    for (size_t i = first; i < lines.size() && !sink.full(); ++i) {
        if (blank(lines[i]))
            continue;
        const Row r = parse(lines[i]);
        if (r.kind == Row::Other) {
            if (!started)
                return DecodeResult::AddressError;
            out->end = says_cannot_read(lines[i]) ? DumpEnd::DebuggerError : DumpEnd::Ended;
            return DecodeResult::Ok;
        }
        if (!started) {
            started = true;
            out->address = r.address;
        } else if (r.address != out->address + out->count) {
            out->end = DumpEnd::OutOfOrder;
            return DecodeResult::Ok;
        }
        if (r.kind == Row::Zeros) {
            for (uint64_t k = 0; k <= r.last - r.address && !sink.full(); ++k)
                sink.put(0);
            continue;
        }
        for (int k = 0; k < r.n; ++k)
            sink.put(r.values[k]);
        // An error after the last byte asked for is about memory nobody asked for.
        if ((r.error || r.n == 0) && !sink.full()) {
            if (out->count == 0)
                return DecodeResult::AddressError;
            out->end = r.error ? DumpEnd::DebuggerError : DumpEnd::Malformed;
            return DecodeResult::Ok;
        }
    }
    if (!started)
        return DecodeResult::AddressError;
    if (!sink.full())
        out->end = DumpEnd::Ended;
    return DecodeResult::Ok;
}

// mdr: the first line after the echo is the bytes, two digits each and nothing else, or the
// digits kdb could read and its message about the address it could not. A line that is
// anything else is no answer of mdr ("db = 0x...db" starts with digits too).
DecodeResult decode_mdr(const std::vector<std::string> &lines, size_t first,
                        std::string_view address, Sink sink) {
    DumpDecoded *out = sink.out;
    size_t i = first;
    while (i < lines.size() && blank(lines[i]))
        ++i;
    if (i == lines.size())
        return DecodeResult::AddressError;
    const std::string_view s = lines[i];
    size_t digits = 0;
    while (digits < s.size() && hex_digit(s[digits]) >= 0)
        ++digits;
    const std::string_view rest = s.substr(digits);
    const bool error = says_cannot_read(rest);
    if (digits < 2 || (!rest.empty() && !error))
        return DecodeResult::AddressError;
    for (size_t k = 0; k + 1 < digits && !sink.full(); k += 2)
        sink.put(byte_at(s, k));
    uint64_t at = 0;
    out->address = ReadKdbNumber(address, &at) ? at : 0;
    if (!sink.full())
        out->end = error        ? DumpEnd::DebuggerError
                   : digits % 2 ? DumpEnd::Malformed
                                : DumpEnd::Ended;
    return DecodeResult::Ok;
}

} // namespace

const DumpDialectRules &DialectRules(DumpDialect d) {
    return kRules[d < DIALECT_COUNT ? d : DIALECT_CLASSIC];
}

DumpDialect CurrentDumpDialect() {
    const uint32_t d = g_preferences.dumpDialect.load();
    return d < DIALECT_COUNT ? DumpDialect(d) : DIALECT_CLASSIC;
}

std::string DumpRequest(DumpDialect d, std::string_view address, uint32_t length) {
    const std::string a(address);
    char buf[96];
    switch (d) {
    case DIALECT_KDB: std::snprintf(buf, sizeof buf, "mdr %%s %u\r", length); break;
    case DIALECT_KDB_MD: std::snprintf(buf, sizeof buf, "md1c%u %%s\r", length); break;
    case DIALECT_QEMU_XP: std::snprintf(buf, sizeof buf, "xp /%uxb %%s\r", length); break;
    case DIALECT_QEMU_X: std::snprintf(buf, sizeof buf, "x /%uxb %%s\r", length); break;
    case DIALECT_GDB: std::snprintf(buf, sizeof buf, "x/%uxb %%s\r", length); break;
    case DIALECT_UBOOT: std::snprintf(buf, sizeof buf, "md.b %%s %x\r", length); break;
    default: std::snprintf(buf, sizeof buf, "db %%s l0%x\r", length); break;
    }
    // The address goes in as typed; only the one %s in the pattern stands for it.
    std::string out(buf);
    out.replace(out.find("%s"), 2, a);
    return out;
}

DecodeResult DecodeDialectReply(DumpDialect d, const char *text, size_t length,
                                std::string_view command, std::string_view address,
                                uint32_t requested, uint8_t *bytes, size_t capacity,
                                DumpDecoded *out) {
    *out = DumpDecoded{};
    out->flat = true;
    const Sink sink{bytes, uint32_t(std::min<uint64_t>(requested, capacity)), out};
    if (!text || length == 0 || sink.limit == 0)
        return DecodeResult::AddressError;
    const std::vector<std::string> lines = rendered_lines(text, length);
    const size_t first = after_echo(lines, command);
    switch (d) {
    case DIALECT_KDB: return decode_mdr(lines, first, address, sink);
    case DIALECT_KDB_MD: return decode_rows(kdb_row, lines, first, sink);
    case DIALECT_QEMU_XP:
    case DIALECT_QEMU_X: return decode_rows(qemu_row, lines, first, sink);
    case DIALECT_GDB: return decode_rows(gdb_row, lines, first, sink);
    case DIALECT_UBOOT: return decode_rows(uboot_row, lines, first, sink);
    default: return DecodeResult::AddressError;
    }
}

bool ReadKdbNumber(std::string_view word, uint64_t *value) {
    auto digits = [&](size_t from, int base) {
        uint64_t v = 0;
        size_t i = from;
        for (int d; i < word.size() && (d = hex_digit(word[i])) >= 0 && d < base; ++i)
            v = v * uint64_t(base) + uint64_t(d);
        *value = v;
        return i > from && i == word.size();
    };
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        return digits(2, 16);
    if (!word.empty() && word[0] == '0')
        return digits(0, 8) || digits(0, 16);
    return digits(0, 10) || digits(0, 16);
}
