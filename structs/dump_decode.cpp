// DecodeDumpReply and the row scanner. Rows are scanned by hand where they hold plain hex
// numbers, which is every row a debugger prints; a row with a sign or a 0x prefix in it is
// handed to sscanf itself, so the result is always what the C format reads.
#include "structs/dump_decode.h"

#include <cstdio>
#include <cstring>
#include <string>

static const char kRowFormat[] = "%x %x %x %x %x %x %x %x-%x %x %x %x %x %x %x %x";

static bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static int scan_with_sscanf(const char *p, const char *end, uint32_t values[16]) {
    const std::string text(p, end);
    unsigned v[16] = {};
    const int n =
        std::sscanf(text.c_str(), kRowFormat, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                    &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]);
    for (int i = 0; i < n; ++i)
        values[i] = v[i];
    return n;
}

int ScanDumpRow(const char *p, const char *end, uint32_t values[16]) {
    const char *const start = p;
    int n = 0;
    for (int k = 0; k < 16; ++k) {
        if (k == 8) {
            // The hyphen in the middle of a row is a literal: no blank may stand before it.
            if (p == end || *p != '-')
                return n;
            ++p;
        }
        while (p < end && is_space(*p))
            ++p;
        if (p == end)
            return n == 0 ? -1 : n;
        const char c = *p;
        if (c == '+' || c == '-' || (c == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X')))
            return scan_with_sscanf(start, end, values);
        if (hex_digit(c) < 0)
            return n;
        // As strtoul: more digits than 64 bits hold give the largest value.
        uint64_t v = 0;
        bool over = false;
        for (int d; p < end && (d = hex_digit(*p)) >= 0; ++p) {
            over = over || v > (UINT64_MAX >> 4);
            v = (v << 4) | uint64_t(d);
        }
        values[n++] = over ? UINT32_MAX : uint32_t(v);
    }
    return n;
}

// Reads the address word of the first dump line: "%OOOOOOOO" (linear) or "SSSS:OOOOOOOO".
static bool read_address(const char *word, const char *end, DumpDecoded *out) {
    const std::string text(word, end);
    unsigned segment = 0, base = 0;
    if (text[0] == '%') {
        if (std::sscanf(text.c_str() + 1, "%x", &base) != 1)
            return false;
    } else if (std::sscanf(text.c_str(), "%x:%x", &segment, &base) != 2) {
        return false;
    }
    out->segment = segment;
    out->base = base;
    return true;
}

DecodeResult DecodeDumpReply(const char *text, size_t length, uint8_t *bytes, size_t capacity,
                             DumpDecoded *out) {
    *out = DumpDecoded{};
    if (!text || length == 0)
        return DecodeResult::Ok;
    if (const void *nul = std::memchr(text, '\0', length))
        length = size_t(static_cast<const char *>(nul) - text);
    const char *p = text, *const end = text + length;
    bool echo = true, first = true;
    while (p < end) {
        const char *line = p;
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        const char *lineEnd = p;
        while (p < end && (*p == '\n' || *p == '\r'))
            ++p;
        if (line == lineEnd)
            continue; // empty lines do not count
        if (echo) {
            echo = false; // the debugger's echo of the request
            continue;
        }
        const char *blank =
            static_cast<const char *>(std::memchr(line, ' ', size_t(lineEnd - line)));
        if (first) {
            first = false;
            if (blank && !read_address(line, blank, out))
                return DecodeResult::AddressError;
        }
        uint32_t values[16];
        const int n = ScanDumpRow(blank ? blank + 1 : line, lineEnd, values);
        if (n == 0)
            break; // not a row: normally the prompt after the dump
        for (int i = 0; i < n && out->count < capacity; ++i)
            bytes[out->count++] = uint8_t(values[i] & 0xFF);
    }
    return DecodeResult::Ok;
}
