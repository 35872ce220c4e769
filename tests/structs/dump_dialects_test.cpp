// The dump dialects: the request each one writes, the terminal rendering of what debuggers
// echo, and each decoder on replies as the debuggers print them: whole, cut, refused, out of
// order, garbled, styled and redrawn.
#include "structs/dump_dialects.h"

#include "structs/terminal_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(DumpDialects, RequestsInEachDialect) {
    struct Case {
        DumpDialect dialect;
        const char *request;
    };
    // The size 0x24 reads differently in hex and decimal, so the table shows which base each
    // dialect expects: the classic request and U-Boot's md.b write 24, the others 36. All requests
    // end in a single carriage return.
    const Case cases[] = {
        {DIALECT_CLASSIC, "db 30:1000 l024\r"}, {DIALECT_KDB, "mdr 30:1000 36\r"},
        {DIALECT_KDB_MD, "md1c36 30:1000\r"},   {DIALECT_QEMU_XP, "xp /36xb 30:1000\r"},
        {DIALECT_QEMU_X, "x /36xb 30:1000\r"},  {DIALECT_GDB, "x/36xb 30:1000\r"},
        {DIALECT_UBOOT, "md.b 30:1000 24\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(DumpRequest(c.dialect, "30:1000", 0x24), c.request);
    }
    // An address that holds the pattern's own characters goes in as typed.
    EXPECT_EQ(DumpRequest(DIALECT_GDB, "&a%s%d", 8), "x/8xb &a%s%d\r");
    // The setup text is sent once per connection ahead of the first request. It may hold several
    // lines, each with its own carriage return, and it is null for a dialect that needs none.
    EXPECT_STREQ(DialectRules(DIALECT_KDB).setup, "set LINES 10000\r");
    EXPECT_STREQ(DialectRules(DIALECT_GDB).setup, "set pagination off\rset style enabled off\r");
    EXPECT_EQ(DialectRules(DIALECT_QEMU_XP).setup, nullptr);
    EXPECT_EQ(DialectRules(DIALECT_CLASSIC).maxBytes, 0u);
}

TEST(TerminalText, RendersWhatATerminalWouldShow) {
    struct Case {
        std::string raw, shown;
    };
    // Each raw line is played onto a row of cells with a cursor. In "abcdef", moving three left
    // puts the cursor on the d, so erasing to the end leaves "abc" while writing an X replaces
    // only the d. Erasing the whole line does not move the cursor, which is why "xy" comes out
    // behind three blanks. Columns given with G count from 1: column 3 is the c, and deleting two
    // characters there leaves "abef". Huge moves are held between 0 and 4096, so the last x lands
    // in cell 4096. Trailing blanks are dropped.
    const Case cases[] = {
        // QEMU's monitor redraws its line at each key.
        {"x\033[K\033[Dxp\033[K\033[D\033[Dxp \033[K", "xp"},
        {"\033[34m0x3000\033[m <\033[33mg\033[m>:\t0x01", "0x3000 <g>:\t0x01"},
        {"abc\bd", "abd"},
        {"abcdef\033[3D\033[K", "abc"},
        {"abcdef\033[3DX", "abcXef"},
        {"abc\033[2D\033[1Kx", " xc"},
        {"abc\033[2Kxy", "   xy"},
        {"ab\033[5Cc", "ab     c"},
        {"abcdef\033[3G\033[2P", "abef"},
        {"abc\033[2G\033[2@", "a  bc"},
        {"\033]0;title\007text", "text"},
        {"\033[?2004hgdb\033[?2004l", "gdb"},
        {"\033(Bplain\033", "plain"},
        {"keep\rKE", "KEep"},
        {"a\001b\177c", "abc"},
        {"trail   ", "trail"},
        {"\033[99999999999D\033[99999999999Cx", std::string(4096, ' ') + "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        // The string is new for each case, so nothing from the line before can show in the result.
        std::string out;
        RenderTerminalLine(c.raw, &out);
        EXPECT_EQ(out, c.shown);
    }
}

TEST(DumpDialects, KdbNumbersAsKdbReadsThem) {
    struct Case {
        const char *word;
        bool ok;
        uint64_t value;
    };
    // The base depends on the whole word: 0x2000 is hex, 2000 decimal and 010 octal, which makes
    // 8. A word that does not read completely that way is tried as hex, so ffff888000003000 needs
    // no prefix and 09 still gives 9. Names, a bare 0x, an empty word and sums are refused.
    for (const Case &c : {Case{"0x2000", true, 0x2000},
                          {"2000", true, 2000},
                          {"010", true, 8},
                          {"ffff888000003000", true, 0xffff888000003000ull},
                          {"09", true, 9},
                          {"init_task", false, 0},
                          {"0x", false, 0},
                          {"", false, 0},
                          {"12+4", false, 0}}) {
        SCOPED_TRACE(c.word);
        uint64_t v = 0;
        EXPECT_EQ(ReadKdbNumber(c.word, &v), c.ok);
        // The value is looked at only after success; what a refused word leaves in v is not part
        // of the contract tested here.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// One reply with what the decoder must make of it. The address is the text the user typed, whereas
// at is the number the decoder has to report, taken from the first row or, for mdr, from the typed
// text.
struct ReplyCase {
    const char *name;
    DumpDialect dialect;
    std::string address; // as typed
    uint32_t requested;
    std::string reply;
    // AddressError stands for a reply that yielded no byte at all; as soon as one byte was decoded
    // the result is Ok, and end tells how the reply broke off.
    DecodeResult result;
    uint64_t at;                // the first byte's address
    std::vector<uint8_t> bytes; // decoded
    // Compared only when the result is Ok, so the Complete in the refused cases is just a filler.
    DumpEnd end;
};

// Consecutive byte values, so Seq(1, 16) is 01 to 10 in hex, the contents of a typical first row.
// Values past 0xff would wrap to 0.
std::vector<uint8_t> Seq(uint8_t from, size_t n) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < n; ++i)
        v.push_back(uint8_t(from + i));
    return v;
}

// The first vector is taken by value because it is extended and returned; the caller's own copy
// stays as it was.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const uint8_t Z = 0;

// The table is built by a function because several replies are put together from shared rows and
// several byte lists from Seq and Cat. For each dialect it covers a whole reply, one that breaks
// off, and one the debugger refuses.
std::vector<ReplyCase> Cases() {
    const auto Ok = DecodeResult::Ok;
    const auto Refused = DecodeResult::AddressError;
    const std::vector<uint8_t> none;
    // A full kdb row including its address, so it fits only requests that start at
    // 0xffff888000000000.
    const std::string kdbRow0 = "0xffff888000000000 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10"
                                "   ................\n";
    // The row without its address, which each case puts in front; the leading blank separates the
    // two.
    const std::string zeros16 =
        " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   ................\n";
    // In the suppression case the 80 bytes are 16 from the first row, 48 zeros from rows 10, 20
    // and 30, of which row 20 is only named as a range, and 16 from row 40. A range that runs too
    // far is cut to the request: 16 bytes plus 4 make the 20 asked for. In the row with 0xzz only
    // two bytes count, so the next address expected is 2, and a row at 8 is OutOfOrder. An error
    // behind the last requested byte still gives Complete, but one before it gives DebuggerError.
    return {
        // kdb, mdr: one line of digits.
        {"mdr",
         DIALECT_KDB,
         "0x3000",
         4,
         "mdr 0x3000 4\n44332211\n[0]kdb> ",
         Ok,
         0x3000,
         {0x44, 0x33, 0x22, 0x11},
         DumpEnd::Complete},
        {"mdr after the lines sent once",
         DIALECT_KDB,
         "0x10",
         2,
         "set LINES 10000\n[0]kdb> mdr 0x10 2\n0a0B\n[0]kdb> ",
         Ok,
         0x10,
         {0x0a, 0x0b},
         DumpEnd::Complete},
        {"mdr takes no more than asked",
         DIALECT_KDB,
         "16",
         2,
         "mdr 16 2\n01020304\n",
         Ok,
         16,
         {1, 2},
         DumpEnd::Complete},
        {"mdr cut by a bad address",
         DIALECT_KDB,
         "0x40ffe",
         4,
         "mdr 0x40ffe 4\nfffekdb_getarea_size: Bad address 0x41000\n[0]kdb> ",
         Ok,
         0x40ffe,
         {0xff, 0xfe},
         DumpEnd::DebuggerError},
        {"mdr cut short",
         DIALECT_KDB,
         "0x10",
         4,
         "mdr 0x10 4\n0102",
         Ok,
         0x10,
         {1, 2},
         DumpEnd::Ended},
        {"mdr with an odd digit",
         DIALECT_KDB,
         "0x10",
         4,
         "mdr 0x10 4\n01020\n",
         Ok,
         0x10,
         {1, 2},
         DumpEnd::Malformed},
        {"mdr of a symbol has no address",
         DIALECT_KDB,
         "init_task",
         2,
         "mdr init_task 2\nbeef\n",
         Ok,
         0,
         {0xbe, 0xef},
         DumpEnd::Complete},
        {"mdr refused", DIALECT_KDB, "zz", 4, "mdr zz 4\nIllegal numeric value\n[0]kdb> ", Refused,
         0, none, DumpEnd::Complete},
        {"mdr answered by the pager", DIALECT_KDB, "0x10", 4, "mdr 0x10 4\nmore> ", Refused, 0,
         none, DumpEnd::Complete},
        {"db in kdb", DIALECT_KDB, "30:2000", 36, "mdr 30:2000 36\ndb = 0x00000000000000db\n",
         Refused, 0, none, DumpEnd::Complete},
        // kdb, md1c: rows of 16, a run of zero rows suppressed and restored.
        {"md1c with zero rows suppressed", DIALECT_KDB_MD, "0xffff888000000000", 80,
         "md1c80 0xffff888000000000\n" + kdbRow0 + "0xffff888000000010" + zeros16 +
             "0xffff888000000020-0xffff88800000002f zero suppressed\n0xffff888000000030" + zeros16 +
             "0xffff888000000040 aa bb 00 00 00 00 00 00 00 00 00 00 00 00 00 00   ..\n"
             "[0]kdb> ",
         Ok, 0xffff888000000000ull,
         Cat(Cat(Seq(1, 16), std::vector<uint8_t>(48, Z)),
             Cat({0xaa, 0xbb}, std::vector<uint8_t>(14, Z))),
         DumpEnd::Complete},
        {"md1c last row short, character column of digits",
         DIALECT_KDB_MD,
         "0x20",
         3,
         "md1c3 0x20\n0x0000000000000020 61 62 63                                        abc\n",
         Ok,
         0x20,
         {0x61, 0x62, 0x63},
         DumpEnd::Complete},
        {"md1c a suppression that runs past the request", DIALECT_KDB_MD, "0x0", 20,
         "md1c20 0x0\n0x0000000000000000" + zeros16 +
             "0x0000000000000010-0x00000000000000ff zero suppressed\n",
         Ok, 0, std::vector<uint8_t>(20, Z), DumpEnd::Complete},
        {"md1c out of order", DIALECT_KDB_MD, "0xffff888000000000", 32,
         "md1c32 0xffff888000000000\n" + kdbRow0 + "0xffff888000000020" + zeros16, Ok,
         0xffff888000000000ull, Seq(1, 16), DumpEnd::OutOfOrder},
        {"md1c held by the pager", DIALECT_KDB_MD, "0xffff888000000000", 32,
         "md1c32 0xffff888000000000\n" + kdbRow0 + "more> ", Ok, 0xffff888000000000ull, Seq(1, 16),
         DumpEnd::Ended},
        {"md1c a bad address inside a row",
         DIALECT_KDB_MD,
         "0x40ff0",
         32,
         "md1c32 0x40ff0\n0x0000000000040ff0 01 02 kdb_getarea_size: Bad address 0x40ff2\n",
         Ok,
         0x40ff0,
         {1, 2},
         DumpEnd::DebuggerError},
        {"md1c a bad address after the bytes asked for",
         DIALECT_KDB_MD,
         "0x40ff0",
         2,
         "md1c2 0x40ff0\n0x0000000000040ff0 01 02 kdb_getarea_size: Bad address 0x40ff2\n",
         Ok,
         0x40ff0,
         {1, 2},
         DumpEnd::Complete},
        {"md1c a bad address at once", DIALECT_KDB_MD, "0x41000", 32,
         "md1c32 0x41000\n0x0000000000041000 kdb_getarea_size: Bad address 0x41000\n", Refused, 0,
         none, DumpEnd::Complete},
        // QEMU's monitor: its echo redraws the line; rows of 8.
        {"xp with its redrawn echo",
         DIALECT_QEMU_XP,
         "0x100000",
         10,
         "x\033[K\033[Dxp\033[K\033[D\033[Dxp \033[K\033[D\033[D\033[Dxp /10xb 0x100000\033[K\n"
         "0000000000100000: 0x5a 0xee 0x00 0x01 0x02 0x03 0x04 0x05\n"
         "0000000000100008: 0x10 0x11\n(qemu) ",
         Ok,
         0x100000,
         {0x5a, 0xee, 0, 1, 2, 3, 4, 5, 0x10, 0x11},
         DumpEnd::Complete},
        {"x cannot access memory", DIALECT_QEMU_X, "0xdead0000", 8,
         "x /8xb 0xdead0000\n00000000dead0000: Cannot access memory\n(qemu) ", Refused, 0, none,
         DumpEnd::Complete},
        {"x cut by memory it cannot access", DIALECT_QEMU_X, "0x40ff8", 16,
         "x /16xb 0x40ff8\n0000000000040ff8: 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08\n"
         "0000000000041000: Cannot access memory\n",
         Ok, 0x40ff8, Seq(1, 8), DumpEnd::DebuggerError},
        {"db in the monitor", DIALECT_QEMU_XP, "30:2000", 36,
         "xp /36xb 30:2000\nunknown command: 'db'\n(qemu) ", Refused, 0, none, DumpEnd::Complete},
        {"a row missing a value: the next does not follow",
         DIALECT_QEMU_XP,
         "0x0",
         16,
         "xp /16xb 0x0\n0000000000000000: 0x01 0x02 0xzz 0x04 0x05 0x06 0x07 0x08\n"
         "0000000000000008: 0x09 0x0a 0x0b 0x0c 0x0d 0x0e 0x0f 0x10\n",
         Ok,
         0,
         {1, 2},
         DumpEnd::OutOfOrder},
        {"no echo at all",
         DIALECT_QEMU_XP,
         "0x8",
         2,
         "0000000000000008: 0x01 0x02\n",
         Ok,
         8,
         {1, 2},
         DumpEnd::Complete},
        // gdb: labels, styling, C++ names.
        {"gdb with labels",
         DIALECT_GDB,
         "&g_sample",
         10,
         "x/10xb &g_sample\n0x555555558040 <g_sample>:\t0x5a\t0x00\t0x00\t0x00\t0x11\t0x22\t0x33"
         "\t0x44\n0x555555558048 <g_sample+8>:\t0x01\t0x02\n(gdb) ",
         Ok,
         0x555555558040ull,
         {0x5a, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 1, 2},
         DumpEnd::Complete},
        {"gdb styled",
         DIALECT_GDB,
         "0x3000",
         2,
         "x/2xb 0x3000\n\033[34m0x3000\033[m <\033[33mg\033[m>:\t0x01\t0x02\n",
         Ok,
         0x3000,
         {1, 2},
         DumpEnd::Complete},
        {"gdb a C++ name",
         DIALECT_GDB,
         "0x401000",
         3,
         "x/3xb 0x401000\n0x401000 <ns::f(int, char) const>:\t0x55\t0x48\t0x89\n",
         Ok,
         0x401000,
         {0x55, 0x48, 0x89},
         DumpEnd::Complete},
        {"gdb cannot access memory", DIALECT_GDB, "0", 4,
         "x/4xb 0\n0x0:\tCannot access memory at address 0x0\n(gdb) ", Refused, 0, none,
         DumpEnd::Complete},
        {"gdb cut inside a row",
         DIALECT_GDB,
         "0x40ffc",
         8,
         "x/8xb 0x40ffc\n0x40ffc:\t0xf3\t0xf2\tCannot access memory at address 0x40ffe\n",
         Ok,
         0x40ffc,
         {0xf3, 0xf2},
         DumpEnd::DebuggerError},
        {"gdb paging", DIALECT_GDB, "0x0", 16,
         "x/16xb 0x0\n0x0:\t0x01\t0x02\t0x03\t0x04\t0x05\t0x06\t0x07\t0x08\n"
         "--Type <RET> for more, q to quit, c to continue without paging--",
         Ok, 0, Seq(1, 8), DumpEnd::Ended},
        {"db in gdb", DIALECT_GDB, "30:2000", 36,
         "x/36xb 30:2000\nUndefined command: \"db\".  Try \"help\".\n(gdb) ", Refused, 0, none,
         DumpEnd::Complete},
        // U-Boot: rows of 16 and a character column that reads like digits.
        {"md.b",
         DIALECT_UBOOT,
         "7000000",
         18,
         "md.b 7000000 12\n07000000: 5a ee 00 11 22 33 44 55 66 77 88 99 aa bb cc dd  "
         "Z..\"3DUfw......\n"
         "07000010: ab cd                                            ..\n=> ",
         Ok,
         0x7000000,
         {0x5a, 0xee, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc,
          0xdd, 0xab, 0xcd},
         DumpEnd::Complete},
        {"md.b characters that are digits",
         DIALECT_UBOOT,
         "0",
         3,
         "md.b 0 3\n00000000: 61 62 63                                         abc\n",
         Ok,
         0,
         {0x61, 0x62, 0x63},
         DumpEnd::Complete},
        {"md.b resets the board", DIALECT_UBOOT, "40ff8", 16,
         "md.b 40ff8 10\n\"Synchronous Abort\" handler, esr 0x96000004\nresetting ...\n", Refused,
         0, none, DumpEnd::Complete},
        {"md.b a reply cut short", DIALECT_UBOOT, "0", 32,
         "md.b 0 20\n00000000: 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10  ................\n",
         Ok, 0, Seq(1, 16), DumpEnd::Ended},
        {"an empty reply", DIALECT_UBOOT, "0", 4, "", Refused, 0, none, DumpEnd::Complete},
        {"only the echo", DIALECT_UBOOT, "0", 4, "md.b 0 4\n", Refused, 0, none, DumpEnd::Complete},
    };
}

// Runs each reply through the decoder of its dialect, using the request that dialect would really
// write, so the echo in the table must match the output of DumpRequest.
TEST(DumpDialects, DecodersTakeExactlyTheRowsTheyAskedFor) {
    for (const ReplyCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string request = DumpRequest(c.dialect, c.address, c.requested);
        // The echo appears without the final carriage return, so it is cut off; each request ends
        // in one, which keeps the subtraction valid.
        const std::string command = request.substr(0, request.size() - 1);
        // At 128 bytes the buffer is larger than the largest case, 80, so here the requested count
        // is what limits the decoding, not the capacity. The filler 0xEE makes stray writes
        // visible.
        std::vector<uint8_t> bytes(128, 0xEE);
        DumpDecoded d;
        // Decoders need the command to tell the echo from the reply, as with mdr, whose answer is
        // a bare line of digits, and the typed address because such an answer does not carry one.
        const DecodeResult r =
            DecodeDialectReply(c.dialect, c.reply.data(), c.reply.size(), command, c.address,
                               c.requested, bytes.data(), bytes.size(), &d);
        // Fatal for the whole test, so a wrong result also ends the loop; the scoped trace names
        // the case.
        ASSERT_EQ(r, c.result);
        // A refused reply has no address, bytes or end worth comparing.
        if (r != DecodeResult::Ok)
            continue;
        // These dialects report one linear address in d.address, unlike the classic decoder, whose
        // tests read segment and base.
        EXPECT_TRUE(d.flat);
        EXPECT_EQ(d.address, c.at);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + d.count), c.bytes);
        // Cast to int so that a mismatch is printed as plain numbers.
        EXPECT_EQ(int(d.end), int(c.end));
        // Nothing is written past what was decoded.
        for (size_t i = d.count; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], 0xEE) << i;
    }
}

// The reply holds all 16 requested bytes, but the decoder may store only four. The result is still
// Ok, and the count tells the caller how many were kept.
TEST(DumpDialects, TheCapacityBoundsWhatIsStored) {
    const std::string reply = "md.b 0 10\n00000000: 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10"
                              "  ................\n";
    // One byte longer than the capacity passed on, so that the fifth can serve as a marker: an
    // overrun would turn its 0 into 05.
    uint8_t bytes[5] = {};
    DumpDecoded d;
    ASSERT_EQ(DecodeDialectReply(DIALECT_UBOOT, reply.data(), reply.size(), "md.b 0 10", "0", 16,
                                 bytes, 4, &d),
              DecodeResult::Ok);
    EXPECT_EQ(d.count, 4u);
    EXPECT_EQ(bytes[4], 0);
}

} // namespace
