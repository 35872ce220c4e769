// The pieces every dialect's dump rows are made of: formatted text, a row's bytes, their hex.
#include "tools/zelvon-sim/dump_rows.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::string Format(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return std::string(buf, size_t(std::max(0, std::min(n, int(sizeof buf) - 1))));
}

std::vector<uint8_t> ReadBytes(uint64_t address, uint64_t count, ByteReader read) {
    std::vector<uint8_t> bytes;
    for (uint8_t v; bytes.size() < count && read(address + bytes.size(), &v);)
        bytes.push_back(v);
    return bytes;
}

std::string HexBytes(std::span<const uint8_t> bytes, const char *byteFormat) {
    std::string hex;
    for (uint8_t v : bytes)
        hex += Format(byteFormat, v);
    return hex;
}

char Printable(uint8_t v) {
    return (v >= 0x20 && v < 0x7f) ? char(v) : '.';
}

std::string PrintableChars(std::span<const uint8_t> bytes) {
    std::string chars;
    for (uint8_t v : bytes)
        chars += Printable(v);
    return chars;
}
