// The extra fields of a listing written from debug information: what the reader takes from
// them, and the dump of such a structure: 8-byte values, arrays of 2-, 4- and 8-byte elements,
// bit-fields masked, shifted and sign-extended, character arrays as text, 64-bit addresses;
// and what is left as it was (no extra fields, fields that contradict their member).
#include "structs/dump_format.h"

#include "structs/listing_reader.h"
#include "tests/structs/structs_test_support.h"
#include "tools/zelvon-sim/sim_task.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace structstest;
using Strings = std::vector<std::string>;

// A member line as zelvon-layout writes one, with the extra fields after the name's bar.
std::string Member(int offset, int length, const std::string &name, const std::string &extras) {
    // Offset and length are written in decimal. The columns before the extras take 109 characters,
    // so about 400 remain for the extras; beyond that snprintf would cut the text and the line
    // feed with it.
    char line[512];
    std::snprintf(line, sizeof line, "| %10d | %10d | %12s | %-63s | %s\n", offset, length, "0x0",
                  name.c_str(), extras.c_str());
    return line;
}

// The size is decimal. Member lines are appended straight after this one, and the whole text goes
// to Load in one piece.
std::string Header(const std::string &tag, int size) {
    return "Aggregate struct layout, structure " + tag + " of size " + std::to_string(size) + "\n";
}

// Builds an expected dump line. A null value and an empty one differ: null ends the line after the
// padded name, as for a structure shown by name only, while "" leaves one more blank, as for a
// character array with no text.
std::string Line(const char *address, const char *name, const char *value) {
    char b[200];
    if (value)
        std::snprintf(b, sizeof b, "%s %-30s %s\n", address, name, value);
    else
        std::snprintf(b, sizeof b, "%s %-30s\n", address, name);
    return b;
}

// A test loads a listing, then formats raw bytes as one of its structures. Format returns the
// lines and leaves the formatter's return value in result_: 1 when every member was shown, 0 when
// the bytes ran out.
class ListingExtras : public ::testing::Test {
  protected:
    void TearDown() override { hReset(); }
    void Load(const std::string &listing) {
        // Some tests load more than once, so the tables are emptied here and not only between
        // tests. The ASSERT below leaves only Load; the test itself goes on, which is why Format
        // has to cope with a tag that was not found.
        hReset();
        ASSERT_EQ(ReadListingText(listing), 1);
    }
    Strings Format(const char *tag, const void *bytes, uint32_t count, DumpView v) {
        const StructEntry *s = hFindStruct(tag);
        EXPECT_NE(s, nullptr) << tag;
        if (!s)
            return {};
        // `count` must not exceed the buffer's 4096 bytes. It says how many bytes arrived, while
        // capacity is the whole buffer, and bytes of an earlier call may still lie beyond count.
        std::memcpy(buffer_.data(), bytes, count);
        v.bytes = buffer_.data();
        v.count = count;
        v.capacity = uint32_t(buffer_.size());
        LineRecorder out;
        result_ = FormatListingMembers(s, v, out.sink());
        return out.texts();
    }
    // Sets a 64-bit address and leaves segment and offset at 0. Strict is the default here; it
    // asks for all bytes of a member before the member is shown.
    static DumpView Flat(uint64_t address, bool strict = true) {
        DumpView v{nullptr, 0, 0, 0, 0};
        v.flat = true;
        v.address = address;
        v.strict = strict;
        return v;
    }
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(4096, 0);
    uint32_t result_ = 0;
};

TEST_F(ListingExtras, TheReaderTakesTheFieldsAfterTheName) {
    Load(ReadFixture("sim_task.lst"));
    const StructEntry *s = hFindStruct("sim_task");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->extras);
    struct Want {
        const char *name;
        uint8_t kind, flags;
        int elem, count, shift, width;
    };
    // Element size and count are set only for arrays, shift and width only for bit-fields;
    // everything else keeps 0. For example prio has shift 8 and width 4, so it is bits 8 to 11 of
    // the bytes at its offset.
    const Want want[] = {
        {"id", VALUE_INT, 0, 0, 0, 0, 0},
        {"next", VALUE_PTR, 0, 0, 0, 0, 0},
        {"state", VALUE_INT, VALUE_BITS, 0, 0, 0, 3},
        {"flags", VALUE_INT, VALUE_BITS, 0, 0, 3, 5},
        {"prio", VALUE_INT, VALUE_BITS | VALUE_SIGNED, 0, 0, 8, 4},
        {"ports[4]", VALUE_INT, VALUE_ARRAY, 2, 4, 0, 0},
        {"counters[3]", VALUE_INT, VALUE_ARRAY, 4, 3, 0, 0},
        {"stamps[2]", VALUE_INT, VALUE_ARRAY, 8, 2, 0, 0},
        {"comm[16]", VALUE_CHAR, VALUE_ARRAY | VALUE_SIGNED, 1, 16, 0, 0},
        {"stats", VALUE_STRUCT, 0, 0, 0, 0, 0},
        {"stats.runs", VALUE_INT, VALUE_SIGNED, 0, 0, 0, 0},
        {"stats.faults", VALUE_INT, VALUE_SIGNED, 0, 0, 0, 0},
        {"u", VALUE_UNION, 0, 0, 0, 0, 0},
        {"u.word", VALUE_INT, 0, 0, 0, 0, 0},
        {"u.halves[2]", VALUE_INT, VALUE_ARRAY, 2, 2, 0, 0},
        {"nice", VALUE_CHAR, VALUE_SIGNED, 0, 0, 0, 0},
        {"ready", VALUE_CHAR, 0, 0, 0, 0, 0},
        {"spare[48]", VALUE_CHAR, VALUE_ARRAY, 1, 48, 0, 0},
        {"delta", VALUE_INT, VALUE_SIGNED, 0, 0, 0, 0},
    };
    size_t i = 0;
    for (const LayoutNode *n = s->members.head; n; n = n->next, ++i) {
        const auto *m = static_cast<const MemberEntry *>(n);
        // Stops the test before `want` is read past its end when the listing has more members than
        // expected; the check of i after the loop catches too few.
        ASSERT_LT(i, std::size(want));
        SCOPED_TRACE(want[i].name);
        EXPECT_STREQ(m->nameText, want[i].name);
        EXPECT_EQ(m->valueKind, want[i].kind);
        EXPECT_EQ(m->valueFlags, want[i].flags);
        EXPECT_EQ(m->arrayElem, want[i].elem);
        EXPECT_EQ(m->arrayCount, want[i].count);
        EXPECT_EQ(m->bitShift, want[i].shift);
        EXPECT_EQ(m->bitWidth, want[i].width);
        EXPECT_EQ(m->count, 0) << "the parser's count stays empty in a listing";
    }
    EXPECT_EQ(i, std::size(want));
}

TEST_F(ListingExtras, TheSimulatorsTaskPrintsWithItsTrueValues) {
    Load(ReadFixture("sim_task.lst"));
    sim_task t;
    sim_task_fill(&t);
    const Strings lines = Format("sim_task", &t, sizeof t, Flat(0xffff888000003000ull));
    EXPECT_EQ(result_, 1u);
    // Unsigned bit-fields print in hexadecimal without leading zeros, signed ones as signed
    // decimals; other integers print as hexadecimal digits even when signed, as nice and delta
    // show. state, flags and prio share one address because they share their bytes. u.word and
    // u.halves read the same four bytes: the low half is stored first, so cafef00d gives f00d
    // cafe.
    EXPECT_EQ(lines, (Strings{
                         Line("FFFF888000003000", "id", "1122334455667788"),
                         Line("FFFF888000003008", "next", "ffff888000004000"),
                         Line("FFFF888000003010", "state", "5"),
                         Line("FFFF888000003010", "flags", "13"),
                         Line("FFFF888000003010", "prio", "-3"),
                         Line("FFFF888000003012", "ports[4]", "0016 0050 01bb ffff"),
                         Line("FFFF88800000301C", "counters[3]", "00000001 00010000 deadbeef"),
                         Line("FFFF888000003028", "stamps[2]", "0123456789abcdef fedcba9876543210"),
                         Line("FFFF888000003038", "comm[16]", "sim-init"),
                         Line("FFFF888000003048", "stats", nullptr),
                         Line("FFFF888000003048", "stats.runs", "00001234"),
                         Line("FFFF88800000304C", "stats.faults", "ffff"),
                         Line("FFFF888000003050", "u", nullptr),
                         Line("FFFF888000003050", "u.word", "cafef00d"),
                         Line("FFFF888000003050", "u.halves[2]", "f00d cafe"),
                         Line("FFFF888000003054", "nice", "fb"),
                         Line("FFFF888000003055", "ready", "1"),
                         Line("FFFF888000003056", "spare[48]", ""),
                         Line("FFFF888000003088", "delta", "fffffffffff0bdc0"),
                     }));
}

TEST_F(ListingExtras, StrictlyAMemberIsShownOnlyWhenAllItsBytesArrived) {
    Load(ReadFixture("sim_task.lst"));
    sim_task t;
    sim_task_fill(&t);
    // 20 bytes: id, next and the bit-fields' window; ports[4] at 18 is two bytes short.
    Strings lines = Format("sim_task", &t, 20, Flat(0x3000));
    EXPECT_EQ(result_, 0u);
    // Five members and the error line that takes the place of the sixth.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], Line("0000000000003010", "prio", "-3"));
    EXPECT_EQ(lines[5],
              "Addressing error 2. Increase COM Special Timeout on the heuristics dialog.\n");
    // 74 bytes: stats (72, 8 bytes, shown by name only) is cut. Strictly that is the end;
    // without the strict rule (the classic dialect) a member shown by name needs only its start.
    lines = Format("sim_task", &t, 74, Flat(0x3000));
    // Nine members up to comm[16], which ends at byte 72, and then the error line.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[8], Line("0000000000003038", "comm[16]", "sim-init"));
    lines = Format("sim_task", &t, 74, Flat(0x3000, false));
    // stats now appears because its start, 72, lies below 74. stats.runs starts there too but
    // needs bytes up to 76, so the error line follows as the eleventh.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], Line("0000000000003048", "stats", nullptr));
}

TEST_F(ListingExtras, BitFieldsOfEveryWidthAndWindow) {
    // In bits=shift:width the shift counts from the lowest bit of the member's own window, which
    // is its offset and length. The windows here overlap on purpose, so the same bytes are read in
    // several ways.
    std::string listing = Header("bits", 16);
    // Width 64 is the edge case for masks and sign extension: shifting a 64-bit value by 64 is
    // undefined in C++, so a full-width field cannot use the general formula.
    listing += Member(0, 8, "all", "kind=int bits=0:64");
    listing += Member(0, 8, "sall", "kind=int signed bits=0:64");
    listing += Member(8, 1, "one", "kind=bool bits=7:1");
    listing += Member(8, 2, "across", "kind=int signed bits=6:4");
    // A window of 7 bytes matches no integer type. Bytes 9 to 15 read as 0x80000000000002, and
    // shifted right by 4 that gives the 8000000000000 expected below.
    listing += Member(9, 7, "odd", "kind=int bits=4:52");
    // One signed bit holds only 0 or -1, so the set bit 63 prints as -1.
    listing += Member(8, 8, "top", "kind=int signed bits=63:1");
    Load(listing);
    const uint8_t bytes[16] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                               0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
    const Strings lines = Format("bits", bytes, 16, Flat(0x1000));
    EXPECT_EQ(lines, (Strings{
                         Line("0000000000001000", "all", "ffffffffffffffff"),
                         Line("0000000000001000", "sall", "-1"),
                         Line("0000000000001008", "one", "1"),
                         // bits 6..9 of 0x0280: 1010, negative: -6.
                         Line("0000000000001008", "across", "-6"),
                         Line("0000000000001009", "odd", "8000000000000"),
                         Line("0000000000001008", "top", "-1"),
                     }));
}

TEST_F(ListingExtras, FieldsThatDoNotFitTheirMemberShowTheNameOnly) {
    std::string listing = Header("odd", 40);
    // Four elements of 2 bytes need 8 bytes, but the member has 4.
    listing += Member(0, 4, "short_array[4]", "kind=int elem=2 count=4");
    // Bits 10 to 17 reach past the 16 bits of a 2-byte member.
    listing += Member(4, 2, "wide_bits", "kind=int bits=10:8");
    // A width of 0 names no bits, so there is no value to show.
    listing += Member(6, 2, "zero_bits", "kind=int bits=0:0");
    // An element size that is not a number spoils the member's value, although the known kind
    // comes first.
    listing += Member(8, 4, "bad_number", "kind=int elem=x count=2");
    listing += Member(12, 16, "quad", "kind=float");
    listing += Member(28, 4, "fn", "kind=other");
    // The unknown field stands before `signed`, so the reader has to pass over it and go on. The
    // value still prints as fffffffe and not as -2, since only bit-fields print as signed
    // decimals.
    listing += Member(32, 4, "later", "kind=int future=3 signed");
    listing += Member(36, 4, "unknown_kind", "kind=complex");
    listing += Member(36, 4, "no_kind", "signed kind=int");
    Load(listing);
    // Bytes 32 to 35 hold fe ff ff ff for `later`, and bytes 36 to 39 hold 1 for the two members
    // that share offset 36.
    const uint8_t bytes[40] = {1, 2, 3, 4, 5,    6,    7,    8,    9, 10, 11, 12, 0, 0,
                               0, 0, 0, 0, 0,    0,    0,    0,    0, 0,  0,  0,  0, 0,
                               0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 1, 0,  0,  0};
    const Strings lines = Format("odd", bytes, 40, Flat(0));
    EXPECT_EQ(lines, (Strings{
                         Line("0000000000000000", "short_array[4]", nullptr),
                         Line("0000000000000004", "wide_bits", nullptr),
                         Line("0000000000000006", "zero_bits", nullptr),
                         Line("0000000000000008", "bad_number", nullptr),
                         Line("000000000000000C", "quad", nullptr),
                         Line("000000000000001C", "fn", nullptr),
                         // An unknown field is passed over.
                         Line("0000000000000020", "later", "fffffffe"),
                         // Without a known kind first a member has no extra fields: the
                         // listing layout as it always was.
                         Line("0000000000000024", "unknown_kind", "00000001"),
                         Line("0000000000000024", "no_kind", "00000001"),
                     }));
}

TEST_F(ListingExtras, WithoutExtraFieldsTheAddressColumnStaysAsItWas) {
    // A listing of the kind the reader always read: segment:offset, also for a flat address
    // that fits 32 bits; one that does not is written whole.
    std::string listing = Header("plain", 8);
    // Written by hand because Member puts a blank after the last bar. The name is padded to the
    // same 63 columns, and the line ends at the bar.
    listing += "| " + std::string("         0 |          4 |          0x0 | a") +
               std::string(62, ' ') + "|\n";
    Load(listing);
    const uint8_t bytes[8] = {1, 0, 0, 0};
    // Without extras a flat address below 4 GB keeps the old form, with segment 0 because Flat
    // sets none. With extras the same kind of address takes 16 digits, as in the tests above.
    EXPECT_FALSE(hFindStruct("plain")->extras);
    EXPECT_EQ(Format("plain", bytes, 8, Flat(0x100000)),
              Strings{Line("0000:00100000", "a", "00000001")});
    EXPECT_EQ(Format("plain", bytes, 8, Flat(0xffff888000000000ull)),
              Strings{Line("FFFF888000000000", "a", "00000001")});
    // The classic debugger's segment:offset, also with extra fields.
    Load(Header("seg", 4) + Member(0, 4, "a", "kind=int"));
    // The last two values are segment and offset; `flat` is not set here, so they make up the
    // address column as 0030:00002000.
    DumpView v{nullptr, 0, 0, 0x30, 0x2000};
    EXPECT_EQ(Format("seg", bytes, 4, v), Strings{Line("0030:00002000", "a", "00000001")});
}

TEST_F(ListingExtras, LongArraysAreCutAtTheValueTextsEnd) {
    // Each 8-byte element takes 16 digits and a blank, so 100 elements would need about 1700
    // characters, far more than a value text holds.
    Load(Header("big", 800) + Member(0, 800, "words[100]", "kind=int elem=8 count=100"));
    std::vector<uint8_t> bytes(800, 0x11);
    const Strings lines = Format("big", bytes.data(), 800, Flat(0));
    ASSERT_EQ(lines.size(), 1u);
    // Skips the 16 address digits and their blank, then the name padded to 30 columns and its
    // blank, so that only the value and the line feed remain.
    const std::string value = lines[0].substr(17 + 31);
    EXPECT_EQ(value.size(), VALUE_TEXT_MAX + 1) << "399 characters and the line feed";
    // The dots count towards the limit; they are not added after it.
    EXPECT_EQ(value.substr(value.size() - 4), "...\n");
}

} // namespace
