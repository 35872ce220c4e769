// Decoding the debugger's dump reply: the address of the first row, the bytes of each row as
// the C format reads them, where decoding stops, and the 32000-byte cap.
#include "structs/dump_decode.h"

#include "tests/structs/structs_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using structstest::kTcbReply;

// Sixty bytes, the l03c of the request, written out by hand as the expected decoding of kTcbReply.
// The two must be changed together, and the count has to stay within the 64-byte buffer used in
// Rows.
const Bytes kTcbBytes = {0x40, 0x20, 0x00, 0x00, 0x00, 0x21, 0x00, 0x00, 0x00, 0xf0, 0x03, 0x00,
                         0x80, 0xfe, 0x03, 0x00, 0x11, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00,
                         0x1f, 0x02, 0x2b, 0x0a, 0x69, 0x64, 0x6c, 0x65, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
                         0x2e, 0xfd, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x34, 0x12, 0xf0, 0xff};

// The segment and base are compared only when the result is Ok. The bytes are compared in every
// case, so a row that expects an error also states that nothing was decoded.
struct Case {
    const char *name;
    std::string text;
    DecodeResult result;
    uint32_t segment, base;
    Bytes bytes;
};

// Bytes are packed in order of arrival and only the first row sets the base: in the case with an
// empty row at 1000, the aa from row 1010 is still byte 0 of a dump based at 1000. Values are read
// as hex and cut to their low byte, so a character column "abc" yields 0xbc, and a number too long
// for 64 bits saturates and yields 0xff. The NUL case passes its length, 32, because a string
// built from the bare literal would end at the NUL.
const Case kCases[] = {
    {"a segmented dump of a TCB", kTcbReply, DecodeResult::Ok, 0x30, 0x2000, kTcbBytes},
    {"a linear address gives segment 0",
     "db %2000 l4\n%00002000 de ad be ef                                      ....\n##",
     DecodeResult::Ok,
     0,
     0x2000,
     {0xde, 0xad, 0xbe, 0xef}},
    {"memory that is not present: addressing error 1",
     "db 50000 l10\nPage not present at %00050000\n##",
     DecodeResult::AddressError,
     0,
     0,
     {}},
    {"a linear address that does not read",
     "db x\n%zz 01 02\n",
     DecodeResult::AddressError,
     0,
     0,
     {}},
    {"a segment without an offset", "db x\n0030: 01 02\n", DecodeResult::AddressError, 0, 0, {}},
    {"a first line without a blank is not checked", "db x\n##", DecodeResult::Ok, 0, 0, {}},
    {"the echo alone", "db 30:2000 l03c\n", DecodeResult::Ok, 0, 0, {}},
    {"nothing at all", "", DecodeResult::Ok, 0, 0, {}},
    {"a short row stops at its character column",
     "db x\n0030:00001020 54 68 65 20                                      The \n##",
     DecodeResult::Ok,
     0x30,
     0x1020,
     {0x54, 0x68, 0x65, 0x20}},
    {"a character column that reads as hex gives further bytes",
     "db x\n0030:00000000 01 02                  abc\n",
     DecodeResult::Ok,
     0x30,
     0,
     {0x01, 0x02, 0xbc}},
    {"without the hyphen a row ends after eight values",
     "db x\n0030:0 01 02 03 04 05 06 07 08 09 0a\n0030:8 0b\n",
     DecodeResult::Ok,
     0x30,
     0,
     {1, 2, 3, 4, 5, 6, 7, 8, 0x0b}},
    {"at most sixteen values a row",
     "db x\n0030:0 00 01 02 03 04 05 06 07-08 09 0a 0b 0c 0d 0e 0f 10 11\n",
     DecodeResult::Ok,
     0x30,
     0,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"a row with nothing after its address adds nothing and decoding goes on",
     "db x\n0030:00001000 \n0030:00001010 aa\n##",
     DecodeResult::Ok,
     0x30,
     0x1000,
     {0xaa}},
    {"the prompt ends the decoding",
     "db x\n0030:0 01\n##\n0030:10 02\n",
     DecodeResult::Ok,
     0x30,
     0,
     {0x01}},
    {"empty lines and carriage returns do not count",
     "\n\rdb x\r\n\n0030:0 01\r\r\n\n0030:1 02\n",
     DecodeResult::Ok,
     0x30,
     0,
     {0x01, 0x02}},
    {"only the low byte of a value is stored",
     "db x\n0030:0 1234 abcdef\n",
     DecodeResult::Ok,
     0x30,
     0,
     {0x34, 0xef}},
    {"upper-case digits", "db x\n0030:0 AB Cd\n", DecodeResult::Ok, 0x30, 0, {0xab, 0xcd}},
    {"more digits than 64 bits hold give the largest value",
     "db x\n0030:0 123456789abcdef0123 0123456789abcdef\n",
     DecodeResult::Ok,
     0x30,
     0,
     {0xff, 0xef}},
    {"signs and 0x prefixes read as the C format reads them",
     "db x\n0030:0 0x1f -1 +2 0X10\n",
     DecodeResult::Ok,
     0x30,
     0,
     {0x1f, 0xff, 0x02, 0x10}},
    {"a NUL byte ends the text",
     std::string("db x\n0030:0 01 02\0 03\n0030:1 04\n", 32),
     DecodeResult::Ok,
     0x30,
     0,
     {0x01, 0x02}},
};

TEST(DumpDecode, Rows) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        uint8_t bytes[64] = {};
        DumpDecoded d;
        // The length is passed separately, so the decoder cannot rely on a terminator and text
        // behind an embedded NUL is really offered to it.
        EXPECT_EQ(DecodeDumpReply(c.text.data(), c.text.size(), bytes, sizeof bytes, &d), c.result);
        if (c.result == DecodeResult::Ok) {
            EXPECT_EQ(d.segment, c.segment);
            EXPECT_EQ(d.base, c.base);
        }
        // Building the vector from d.count checks the number of bytes and their values in one
        // comparison.
        EXPECT_EQ(Bytes(bytes, bytes + d.count), c.bytes);
    }
}

TEST(DumpDecode, NoMoreThanTheBufferHolds) {
    std::string text = "db %0 l7d10\n";
    // 2010 rows of 16 bytes give 32160, which is 160 more than the capacity; the buffer is full
    // after row 1999, with ten rows still to come.
    for (int row = 0; row < 2010; ++row) {
        char line[100];
        std::snprintf(
            line, sizeof line,
            "%%%08x %02x 01 02 03 04 05 06 07-08 09 0a 0b 0c 0d 0e 0f  ................\n",
            row * 16, row & 0xff);
        text += line;
    }
    text += "##";
    // Sixteen marker bytes follow the 32000 that the decoder is told about, so an overrun lands in
    // memory the test owns and can be seen.
    std::vector<uint8_t> bytes(32000 + 16, 0x5a);
    DumpDecoded d;
    ASSERT_EQ(DecodeDumpReply(text.data(), text.size(), bytes.data(), 32000, &d), DecodeResult::Ok);
    EXPECT_EQ(d.count, 32000u);
    EXPECT_EQ(bytes[31999], 0x0f);
    // Row 1999 starts at 1999 * 16 = 31984 and its first byte is 0xcf; together with the 0x0f at
    // 31999 this shows that the last row was stored whole and in its place.
    EXPECT_EQ(bytes[31984], uint8_t(1999 & 0xff));
    for (size_t i = 32000; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0x5a) << "written past the buffer at " << i;
}

// The hand-written scanner and the C library read every row alike.
TEST(DumpDecode, TheRowScannerReadsAsSscanfDoes) {
    // A blank in the format matches any run of white space, including none, while the hyphen must
    // be there literally; that is why a row without it stops after eight values.
    const char kFormat[] = "%x %x %x %x %x %x %x %x-%x %x %x %x %x %x %x %x";
    // Hex digits in both cases, the parts of prefixes and signs, white space, the hyphen, and a
    // few characters that no hex number can contain, so that rows break off at many different
    // points.
    const char alphabet[] = "0123456789abcdefABCDEFxX-+ \t.:g";
    // The fixed seed makes every run try the same rows, so a failure can be repeated.
    std::mt19937 rng(42);
    for (int round = 0; round < 20000; ++round) {
        std::string row;
        const int len = int(rng() % 60);
        // One is subtracted to keep the literal's terminating NUL out of the rows.
        for (int i = 0; i < len; ++i)
            row += alphabet[rng() % (sizeof alphabet - 1)];
        unsigned want[16] = {};
        const int n = std::sscanf(row.c_str(), kFormat, &want[0], &want[1], &want[2], &want[3],
                                  &want[4], &want[5], &want[6], &want[7], &want[8], &want[9],
                                  &want[10], &want[11], &want[12], &want[13], &want[14], &want[15]);
        uint32_t got[16] = {};
        // The return values must agree too, including the EOF that sscanf gives for an empty or
        // blank row, where the scanner has to return the same negative number. The loop below then
        // compares nothing.
        ASSERT_EQ(ScanDumpRow(row.data(), row.data() + row.size(), got), n) << '"' << row << '"';
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(got[i], want[i]) << '"' << row << "\" value " << i;
    }
}

} // namespace
