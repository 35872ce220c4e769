// The dump formatter: the fixture structures printed from the simulator's bytes in both
// layouts, the two addressing errors, and the cases where a member's value cannot be shown
// whole (long arrays, the end of the buffer, bytes that never arrived).
#include "structs/dump_format.h"

#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/listing_reader.h"
#include "tests/structs/structs_test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace structstest;
using Strings = std::vector<std::string>;

// The last TCB of mapped memory: one row arrives, then the debugger reports the page.
const char kCutReply[] = "db %40ff0 l03c\n"
                         "%00040ff0 ff fe fd fc fb fa f9 f8-f7 f6 f5 f4 f3 f2 f1 f0  ...\n"
                         "Page not present at %00041000\n"
                         "##";

constexpr uint32_t kCapacity = 32000;

class DumpFormat : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = g_profile.integerSize;
        g_profile.integerSize = 4;
        bytes_.assign(kCapacity, 0);
    }
    void TearDown() override {
        g_profile.integerSize = saved_;
        hReset();
    }
    void LoadParsed() {
        hLoadKeywords();
        ASSERT_EQ(ParseHeaderText(ReadFixture("kernel.i")), 1);
    }
    void LoadListing() {
        hReset();
        ASSERT_EQ(ReadListingText(ReadFixture("kernel.lst")), 1);
    }
    uint32_t Format(const char *tag, const std::string &reply, bool listing) {
        const StructEntry *s = hFindStruct(tag);
        EXPECT_NE(s, nullptr) << tag;
        if (!s)
            return 99;
        return FormatDumpReply(s, reply.data(), reply.size(), bytes_.data(), kCapacity, listing,
                               out_.sink());
    }
    // The lines with the route and log format each went out with.
    Strings Routed() const {
        Strings r;
        for (const RecordedLine &l : out_.lines)
            r.push_back(std::string(l.shown ? "show " : "emit ") +
                        (l.log == LogFormat::NewLine ? "+nl " : "") + l.text);
        return r;
    }
    int32_t saved_ = 0;
    std::vector<uint8_t> bytes_;
    LineRecorder out_;
};

TEST_F(DumpFormat, AParsedTcbPrintsEveryMemberFromTheSimulatorsBytes) {
    LoadParsed();
    EXPECT_EQ(Format("TCB", kTcbReply, false), 1u);
    EXPECT_EQ(out_.texts(), kParsedTcb);
    // The header is logged as it is, each field line with an empty line after it.
    const Strings routed = Routed();
    EXPECT_EQ(routed.front(), "emit Structure TCB:\n");
    EXPECT_EQ(routed[1], "emit +nl 0030:00002000 tcb_next                     00002040 -> TCB\n");
}

TEST_F(DumpFormat, AListingTcbPrintsByOffsetWithoutLeadingZerosForBytes) {
    LoadListing();
    EXPECT_EQ(Format("TCB", kTcbReply, true), 1u);
    EXPECT_EQ(Routed(), (Strings{
                            "emit Structure TCB:\n",
                            "show 0030:00002000 tcb_next                       00002040\n",
                            "show 0030:00002004 tcb_ptda                       00002100\n",
                            "show 0030:00002008 tcb_stack                      0003f000\n",
                            "show 0030:0000200C tcb_esp                        0003fe80\n",
                            "show 0030:00002010 tcb_flags                      00000011\n",
                            "show 0030:00002014 tcb_tid                        0001\n",
                            "show 0030:00002016 tcb_slot                       0003\n",
                            "show 0030:00002018 tcb_priority                   1f\n",
                            "show 0030:00002019 tcb_state                      2\n",
                            "show 0030:0000201A tcb_sleeps                     0a2b\n",
                            "show 0030:0000201C tcb_name[16]                   idle\n",
                            "show 0030:0000202C tcb_regs[4]                   \n",
                        }));
}

TEST_F(DumpFormat, MemoryThatIsNotPresentIsAddressingError1AfterTheHeader) {
    LoadParsed();
    EXPECT_EQ(Format("TCB", "db 50000 l03c\nPage not present at %00050000\n##", false), 0u);
    EXPECT_EQ(Routed(), (Strings{"emit Structure TCB:\n",
                                 "emit Addressing error 1. Try .i to page it in.\n"}));
}

TEST_F(DumpFormat, AReplyCutShortIsAddressingError2AfterTheMembersThatArrived) {
    LoadParsed();
    // Bytes of an earlier dump are still in the buffer: the member that starts exactly where
    // the reply stopped is printed from them, as the parsed layout does.
    bytes_[16] = 0x11;
    EXPECT_EQ(Format("TCB", kCutReply, false), 0u);
    EXPECT_EQ(
        out_.texts(),
        (Strings{"Structure TCB:\n", "0000:00040FF0 tcb_next                     fcfdfeff -> TCB\n",
                 "0000:00040FF4 tcb_ptda                     f8f9fafb -> PTDA\n",
                 "0000:00040FF8 tcb_stack                    f4f5f6f7 \n",
                 "0000:00040FFC tcb_esp                      f0f1f2f3 \n",
                 "0000:00041000 tcb_flags                    00000011 \n",
                 "Addressing error 2. Increase COM Special Timeout on the heuristics "
                 "dialog.\n"}));
    EXPECT_EQ(Routed().back(),
              "emit +nl Addressing error 2. Increase COM Special Timeout on the heuristics "
              "dialog.\n");

    // The listing layout shows no member from bytes that did not arrive.
    out_.lines.clear();
    LoadListing();
    EXPECT_EQ(Format("TCB", kCutReply, true), 0u);
    EXPECT_EQ(Routed(), (Strings{"emit Structure TCB:\n",
                                 "show 0000:00040FF0 tcb_next                       fcfdfeff\n",
                                 "show 0000:00040FF4 tcb_ptda                       f8f9fafb\n",
                                 "show 0000:00040FF8 tcb_stack                      f4f5f6f7\n",
                                 "show 0000:00040FFC tcb_esp                        f0f1f2f3\n",
                                 "emit +nl Addressing error 2. Increase COM Special Timeout on the "
                                 "heuristics dialog.\n"}));
}

// Structures made in place, so each case shows one rule.
struct Member {
    const char *name;
    int32_t size, count, offset; // count for parsed members, offset for listing ones
};

StructEntry *Make(const char *tag, bool listing, std::initializer_list<Member> members) {
    StructEntry *s = static_cast<StructEntry *>(hinsert(NewStructEntry(tag, 0)));
    for (const Member &m : members) {
        MemberEntry *e = NewMemberEntry();
        e->elementSize = m.size;
        if (listing) {
            e->nameText = LayoutText(m.name);
            e->offset = m.offset;
        } else {
            SymbolEntry *sym = hFindSymbol(m.name);
            if (!sym)
                sym = static_cast<SymbolEntry *>(hinsert(NewSymbolEntry(m.name, 2, SYM_NAME)));
            e->symbol = sym;
            e->count = m.count;
        }
        AppendMember(s, e);
    }
    return s;
}

struct Case {
    const char *name;
    bool listing;
    std::initializer_list<Member> members;
    std::vector<uint8_t> bytes; // what the reply delivered, from offset 0
    uint32_t decoded;           // the decoded byte count (bytes past the given ones are 0)
    uint32_t result;
    Strings values; // the value part of each line (after the 43 or 45 columns of address
                    // and name), or a whole message line
};

const Case kCases[] = {
    {"a count of 0 prints no value and advances by one element",
     false,
     {{"a", 2, 0, 0}, {"b", 2, 1, 0}},
     {0x01, 0x02, 0x03, 0x04},
     4,
     1,
     {"", "0403 "}},
    {"a character array stops at its zero byte and shows control bytes as dots",
     false,
     {{"name", 1, 8, 0}},
     {'a', '\n', 'b', 0x7f, 0xe9, 0, 'z', 'z'},
     8,
     1,
     {"a.b.\xe9"}},
    {"a double and a nested structure show no value",
     false,
     {{"d", 8, 1, 0}, {"inner", 20, 1, 0}, {"after", 1, 1, 0}},
     std::vector<uint8_t>(29, 0x07),
     29,
     1,
     {"", "", "07"}},
    {"an array of 4-byte values is cut at 399 characters with a mark",
     false,
     {{"big", 4, 100, 0}},
     std::vector<uint8_t>(400, 0x11),
     400,
     1,
     {[] {
         std::string v;
         for (int i = 0; i < 44; ++i)
             v += "11111111 ";
         return v + "...";
     }()}},
    {"a character array longer than 399 is cut with a mark",
     false,
     {{"text", 1, 1000, 0}},
     std::vector<uint8_t>(1000, 'q'),
     1000,
     1,
     {std::string(396, 'q') + "..."}},
    {"the first member prints even when no byte arrived; the next is an error",
     false,
     {{"a", 1, 1, 0}, {"b", 1, 1, 0}, {"c", 1, 1, 0}},
     {},
     0,
     0,
     {"00", "Addressing error 2. Increase COM Special Timeout on the heuristics dialog.\n"}},
    {"a listing byte array prints as text, another array by name only",
     true,
     {{"name[6]", 6, 0, 0}, {"wide[4]", 8, 0, 6}, {"flag", 1, 0, 14}},
     {'a', 'b', 'c', 'd', 'e', 'f', 1, 2, 3, 4, 5, 6, 7, 8, 5},
     15,
     1,
     {"abcdef", "", "5"}},
    {"a listing member whose bytes did not all arrive is an error",
     true,
     {{"a", 2, 0, 0}, {"b", 4, 0, 2}},
     {0x34, 0x12, 0x01},
     3,
     0,
     {"1234", "Addressing error 2. Increase COM Special Timeout on the heuristics dialog.\n"}},
    // Found by the fuzz target: a dimension equal to a negative length read as a length.
    {"a listing member of negative length is shown by name only",
     true,
     {{"neg[-3]", -3, 0, 0}},
     {'x'},
     1,
     1,
     {""}},
    {"a negative listing offset is never read",
     true,
     {{"a", 1, 0, -1}},
     {0x01},
     1,
     0,
     {"Addressing error 2. Increase COM Special Timeout on the heuristics dialog.\n"}},
};

TEST_F(DumpFormat, MemberValues) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        hReset();
        out_.lines.clear();
        const StructEntry *s = Make("S", c.listing, c.members);
        std::fill(bytes_.begin(), bytes_.end(), 0);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes_.begin());
        const DumpView v{bytes_.data(), c.decoded, kCapacity, 0x30, 0x1000};
        const uint32_t result = c.listing ? FormatListingMembers(s, v, out_.sink())
                                          : FormatParsedMembers(s, v, out_.sink());
        EXPECT_EQ(result, c.result);
        Strings values;
        const size_t column = c.listing ? 45 : 43;
        for (const std::string &line : out_.texts()) {
            if (line.rfind("Addressing", 0) == 0) {
                values.push_back(line);
                continue;
            }
            ASSERT_GE(line.size(), column) << line;
            ASSERT_EQ(line.back(), '\n');
            values.push_back(line.substr(column, line.size() - column - 1));
        }
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(DumpFormat, AddressesWrapAndShowTheSegment) {
    const StructEntry *s = Make("S", false, {{"a", 1, 1, 0}, {"b", 1, 1, 0}});
    bytes_[0] = 0xaa;
    bytes_[1] = 0xbb;
    FormatParsedMembers(s, DumpView{bytes_.data(), 2, kCapacity, 0xffff, 0xffffffff}, out_.sink());
    EXPECT_EQ(out_.texts(), (Strings{"FFFF:FFFFFFFF a                            aa\n",
                                     "FFFF:00000000 b                            bb\n"}));
}

TEST_F(DumpFormat, NothingIsReadPastTheByteBuffer) {
    // A structure larger than the buffer, whose reply filled it: the member that would start
    // at its end, and an element that would cross it, are not read from beyond it.
    const StructEntry *s =
        Make("BIG", false, {{"fill", 1, 31996, 0}, {"cross", 4, 2, 0}, {"past", 4, 1, 0}});
    std::vector<uint8_t> exact(kCapacity, 'k'); // ASan sees any read past its end
    EXPECT_EQ(
        FormatParsedMembers(s, DumpView{exact.data(), kCapacity, kCapacity, 0, 0}, out_.sink()),
        1u);
    const Strings lines = out_.texts();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "0000:00007CFC cross                        6b6b6b6b ...\n");
    EXPECT_EQ(lines[2], "The structure is larger than the 32000 bytes a dump can hold; members "
                        "from +7D04 on are not shown.\n");

    out_.lines.clear();
    const StructEntry *l = Make("BIGL", true, {{"near_end", 4, 0, 31996}, {"at_end", 4, 0, 32000}});
    EXPECT_EQ(
        FormatListingMembers(l, DumpView{exact.data(), kCapacity, kCapacity, 0, 0}, out_.sink()),
        1u);
    EXPECT_EQ(out_.texts(),
              (Strings{"0000:00007CFC near_end                       6b6b6b6b\n",
                       "The structure is larger than the 32000 bytes a dump can hold; members "
                       "from +7D00 on are not shown.\n"}));
}

} // namespace
