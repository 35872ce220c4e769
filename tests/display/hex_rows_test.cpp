// The hex view's rows: offsets, the bytes in hex at their columns, the text between bars, and
// the stretches the rows of a run of bytes fall into.
#include "display/hex_rows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Checks the hex view's formatting at two levels: HexRow for the exact text of one row, HexRows
// for how a run is cut at multiples of 16 and how many bytes it consumes. Both tests make their
// input from strings through this helper, which goes by length, so zero bytes survive.
std::vector<uint8_t> Bytes(std::string_view s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(HexRows, ARowAsHexdumpWritesIt) {
    struct Case {
        uint64_t offset;
        std::string bytes;
        std::string row;
    };
    // A byte's column follows from its offset modulo 16, with one more space before the ninth. At
    // offset 7 the first byte stands at 10 + 3 * 7 = 31 and the second at 35. At 0x1e only two
    // places are left, so the other 17 bytes are ignored. A ten-digit offset moves the rest right
    // by two.
    const Case cases[] = {
        {0, "Hello\r\n",
         "00000000  48 65 6c 6c 6f 0d 0a" + std::string(30, ' ') + "|Hello..         |"},
        {0, "0123456789abcdef",
         "00000000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  |0123456789abcdef|"},
        {7, "##",
         "00000007" + std::string(23, ' ') + "23  23" + std::string(23, ' ') +
             "|       ##       |"},
        {0x1e, std::string("\x00\xff\x7f~ more than fits", 19),
         "0000001e" + std::string(45, ' ') + "00 ff  |              ..|"},
        {0x123456789aULL, "\x1b[",
         "123456789a" + std::string(33, ' ') + "1b 5b" + std::string(14, ' ') +
             "|          .[    |"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const std::vector<uint8_t> b = Bytes(c.bytes);
        EXPECT_EQ(HexRow(c.offset, b), c.row);
        EXPECT_EQ(HexRow(c.offset, b).size(), c.row.size());
    }
    // Every row is as wide as a full one, whatever its offset's width.
    EXPECT_EQ(HexRow(5, Bytes("x")).size(), HexRow(0, Bytes("0123456789abcdef")).size());
}

TEST(HexRows, RowsOfARunAndWhatWaits) {
    struct Case {
        uint64_t offset;
        size_t count;
        bool whole;
        size_t taken;
        std::vector<uint64_t> rowOffsets;
    };
    // Without whole, an unfinished last row waits: 30 bytes from offset 7 give 9 up to 16 and 16
    // up to 32, so 25 are taken and 5 remain.
    const Case cases[] = {
        {0, 7, false, 0, {}},        {0, 7, true, 7, {0}},           {0, 16, false, 16, {0}},
        {0, 40, false, 32, {0, 16}}, {0, 40, true, 40, {0, 16, 32}}, {7, 9, false, 9, {7}},
        {7, 30, false, 25, {7, 16}}, {7, 30, true, 30, {7, 16, 32}}, {0, 0, true, 0, {}},
    };
    const std::string source(64, 'x');
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
        std::string out;
        const std::vector<uint8_t> b = Bytes(std::string_view(source).substr(0, c.count));
        EXPECT_EQ(HexRows(c.offset, b, c.whole, &out), c.taken);
        std::vector<uint64_t> offsets;
        for (size_t at = 0; at < out.size();) {
            const size_t end = out.find('\n', at);
            // Must stop the test here: with no line feed found, end + 1 would wrap to 0 and the
            // loop would start over.
            ASSERT_NE(end, std::string::npos);
            offsets.push_back(std::stoull(out.substr(at, 8), nullptr, 16));
            at = end + 1;
        }
        EXPECT_EQ(offsets, c.rowOffsets);
    }
}
} // namespace
