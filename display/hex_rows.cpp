// Formatting of the hex view's rows.
#include "display/hex_rows.h"

#include <algorithm>
#include <cstdio>

// HexRows cuts the input at 16-byte boundaries of the stream, and HexRow lays out each piece,
// filling the unused columns with blanks so that the bars line up. The returned count is how far
// offset and input advance before the next call.
std::string HexRow(uint64_t offset, std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const size_t column = size_t(offset % HEX_ROW_BYTES);
    const size_t n = std::min(bytes.size(), HEX_ROW_BYTES - column);
    char head[24];
    std::snprintf(head, sizeof head, "%08llx  ", static_cast<unsigned long long>(offset));
    std::string row = head;
    std::string text(HEX_ROW_BYTES, ' ');
    for (size_t i = 0; i < HEX_ROW_BYTES; ++i) {
        if (i == 8)
            row += ' ';
        if (i < column || i >= column + n) {
            row += "   ";
            continue;
        }
        const uint8_t b = bytes[i - column];
        row += kDigits[b >> 4];
        row += kDigits[b & 15];
        row += ' ';
        text[i] = b >= 0x20 && b < 0x7F ? char(b) : '.';
    }
    return row + " |" + text + "|";
}

size_t HexRows(uint64_t offset, std::span<const uint8_t> bytes, bool whole, std::string *out) {
    size_t taken = 0;
    while (taken < bytes.size()) {
        const uint64_t at = offset + taken;
        // With offset 29 and 20 bytes the pieces are 3, 16 and 1; unless whole is set the last one
        // stays behind and 19 is returned.
        const size_t room = HEX_ROW_BYTES - size_t(at % HEX_ROW_BYTES);
        const size_t n = std::min(room, bytes.size() - taken);
        if (n < room && !whole)
            break;
        *out += HexRow(at, bytes.subspan(taken, n));
        *out += '\n';
        taken += n;
    }
    return taken;
}
