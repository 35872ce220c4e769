// The fuzzing of one dump dialect's decoder, shared by its five targets. Two halves by the
// first byte's low bit:
// - any reply text: the decoder stores at most the bytes asked for and the capacity, writes
//   nothing past what it reports, refuses only with no byte stored, and says Complete exactly
//   when it has every byte; then the simulator's structure, laid out by its extra fields, is
//   formatted from what came, reading no byte past the buffer;
// - the input's bytes written as the debugger writes them (its echo, rows, zero rows, styles,
//   a prompt): the decoder must give back exactly those bytes at exactly that address.
#pragma once

#include "structs/dump_dialects.h"
#include "structs/dump_format.h"
#include "structs/listing_reader.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace dialectfuzz {

constexpr size_t kMaxText = 64 * 1024;

// The layout of the simulator's struct sim_task as zelvon-layout writes it, trimmed to its
// member lines.
constexpr const char kListing[] =
    "Aggregate struct layout, structure sim_task of size 144\n"
    "|          0 |          8 |          0x0 | id                                                 "
    "             | kind=int\n"
    "|         16 |          4 |         0x10 | flags                                              "
    "             | kind=int bits=3:5\n"
    "|         16 |          4 |         0x10 | prio                                               "
    "             | kind=int signed bits=8:4\n"
    "|         18 |          8 |         0x12 | ports[4]                                           "
    "             | kind=int elem=2 count=4\n"
    "|         40 |         16 |         0x28 | stamps[2]                                          "
    "             | kind=int elem=8 count=2\n"
    "|         56 |         16 |         0x38 | comm[16]                                           "
    "             | kind=char signed elem=1 count=16\n"
    "|         72 |          8 |         0x48 | stats                                              "
    "             | kind=struct tag=sim_stats\n"
    "|        136 |          8 |         0x88 | delta                                              "
    "             | kind=int signed\n";

FUZZ_UNTRACED inline void CheckLine(void *, const char *text, LogFormat) {
    FUZZ_CHECK(std::strlen(text) <= 17 + 63 + 1 + 399 + 1,
               "a line of " + std::to_string(std::strlen(text)));
}

FUZZ_UNTRACED inline std::string Hex2(uint8_t v) {
    char b[4];
    std::snprintf(b, sizeof b, "%02x", v);
    return b;
}

FUZZ_UNTRACED inline std::string Address(const char *format, uint64_t a) {
    char b[40];
    std::snprintf(b, sizeof b, format, static_cast<unsigned long long>(a));
    return b;
}

// The reply a debugger of the dialect prints for `data` at `at`.
FUZZ_UNTRACED inline std::string Encode(DumpDialect d, const std::string &command, uint64_t at,
                                        const std::vector<uint8_t> &data, uint8_t style) {
    std::string out;
    if (d == DIALECT_QEMU_XP || d == DIALECT_QEMU_X) {
        // The monitor's redraw of the line at each key.
        for (size_t i = 1; i <= command.size(); ++i) {
            for (size_t k = 1; k < i; ++k)
                out += "\033[D";
            out += command.substr(0, i) + "\033[K";
        }
        out += "\n";
    } else {
        out += ((style & 2) ? "\033[?2004l" : "") + command + "\n";
    }
    const size_t n = data.size();
    switch (d) {
    case DIALECT_KDB: {
        for (uint8_t v : data)
            out += Hex2(v);
        out += "\n";
        break;
    }
    case DIALECT_KDB_MD: {
        // kdb's own rule: a run of more than two zero rows shows its first and last.
        size_t i = 0;
        while (i < n) {
            size_t z = 0;
            while (i + z < n && data[i + z] == 0)
                ++z;
            const size_t row = std::min<size_t>(16, n - i);
            out += Address("0x%016llx ", at + i);
            for (size_t k = 0; k < row; ++k)
                out += Hex2(data[i + k]) + " ";
            out += std::string((16 - row) * 3 + 1, ' ') + " ....\n";
            i += row;
            const size_t zrows = (z + 15) / 16;
            if (zrows > 2) {
                const size_t s = 16 * (zrows - 2);
                out += Address("0x%016llx-", at + i) +
                       Address("0x%016llx zero suppressed\n", at + i + s - 1);
                i += s;
            }
        }
        break;
    }
    case DIALECT_QEMU_XP:
    case DIALECT_QEMU_X:
        for (size_t i = 0; i < n; i += 8) {
            out += Address("%016llx:", at + i);
            for (size_t k = i; k < std::min(n, i + 8); ++k)
                out += " 0x" + Hex2(data[k]);
            out += "\n";
        }
        break;
    case DIALECT_GDB:
        for (size_t i = 0; i < n; i += 8) {
            const std::string label = i ? "<g_s+" + std::to_string(i) + ">" : "<g_s>";
            out += (style & 1) ? Address("\033[34m0x%llx\033[m <\033[33m", at + i) +
                                     label.substr(1, label.size() - 2) + "\033[m>:"
                               : Address("0x%llx ", at + i) + label + ":";
            for (size_t k = i; k < std::min(n, i + 8); ++k)
                out += "\t0x" + Hex2(data[k]);
            out += "\n";
        }
        break;
    case DIALECT_UBOOT:
        for (size_t i = 0; i < n; i += 16) {
            out += Address("%08llx:", at + i);
            const size_t row = std::min<size_t>(16, n - i);
            for (size_t k = i; k < i + row; ++k)
                out += " " + Hex2(data[k]);
            // The character column: the row's bytes as digits where they are printable.
            out += std::string((16 - row) * 3, ' ') + "  ";
            for (size_t k = i; k < i + row; ++k)
                out += (data[k] >= 0x20 && data[k] < 0x7f) ? char(data[k]) : '.';
            out += "\n";
        }
        break;
    default: break;
    }
    return out + ((style & 4) ? "\033[?2004h" : "") + "(dbg) ";
}

inline int Run(DumpDialect d, const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    const uint32_t requested = in.u16() % 2049 + 1;
    const uint32_t capacity = in.u16() % 2049 + 1;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[capacity + 16]);
    std::fill(bytes.get(), bytes.get() + capacity + 16, uint8_t(0xA5));
    DumpDecoded out;

    if (mode & 1) {
        // A reply the decoder must read back exactly.
        const std::string_view raw = in.take(std::min<size_t>(requested, 2048));
        const std::vector<uint8_t> values(raw.begin(), raw.end());
        if (values.empty())
            return 0;
        const uint64_t at = 0x3000 + uint64_t(mode >> 4) * 0x1000;
        const std::string typed = d == DIALECT_UBOOT ? Address("%llx", at) : Address("0x%llx", at);
        const uint32_t asked = uint32_t(values.size());
        const std::string req = DumpRequest(d, typed, asked);
        const std::string cmd = req.substr(0, req.size() - 1);
        const std::string reply = Encode(d, cmd, at, values, uint8_t(mode >> 1));
        const DecodeResult r = DecodeDialectReply(d, reply.data(), reply.size(), cmd, typed, asked,
                                                  bytes.get(), capacity, &out);
        FUZZ_CHECK(r == DecodeResult::Ok, "a well-formed reply was refused: " + Shown(reply));
        const size_t expect = std::min<size_t>(values.size(), capacity);
        FUZZ_CHECK(out.count == expect, "decoded " + std::to_string(out.count) + " of " +
                                            std::to_string(expect) + " from " + Shown(reply));
        FUZZ_CHECK(std::equal(values.begin(), values.begin() + long(expect), bytes.get()),
                   "other bytes from " + Shown(reply));
        FUZZ_CHECK(out.address == at, "the address " + std::to_string(out.address));
        FUZZ_CHECK(out.end == DumpEnd::Complete, "not complete: " + Shown(reply));
        return 0;
    }

    const std::string address = d == DIALECT_UBOOT ? "3000" : "0x3000";
    const std::string request = DumpRequest(d, address, requested);
    const std::string command = request.substr(0, request.size() - 1);
    const std::string text(in.take(kMaxText));
    const DecodeResult r = DecodeDialectReply(d, text.data(), text.size(), command, address,
                                              requested, bytes.get(), capacity, &out);
    const uint32_t limit = std::min(requested, capacity);
    FUZZ_CHECK(out.count <= limit, "stored " + std::to_string(out.count));
    for (uint32_t i = out.count; i < capacity + 16; ++i)
        FUZZ_CHECK(bytes[i] == 0xA5, "a byte written past the count at " + std::to_string(i));
    if (r == DecodeResult::AddressError)
        FUZZ_CHECK(out.count == 0, "refused with bytes stored");
    else
        FUZZ_CHECK(out.count >= 1 && ((out.end == DumpEnd::Complete) == (out.count == limit)),
                   "count " + std::to_string(out.count) + " end " + std::to_string(int(out.end)));
    // The extra fields' layout, formatted from what came; reads stay inside the buffer.
    if (r == DecodeResult::Ok) {
        static bool loaded = [] {
            hReset();
            return ReadListingText(kListing) == 1;
        }();
        FUZZ_CHECK(loaded, "the listing did not load");
        const StructEntry *s = hFindStruct("sim_task");
        DumpView v{bytes.get(), out.count, capacity, 0, 0};
        v.flat = true;
        v.address = out.address;
        v.strict = true;
        const LineSink sink{CheckLine, CheckLine, nullptr};
        FormatListingMembers(s, v, sink);
    }
    return 0;
}

} // namespace dialectfuzz
