// The listing reader on the fixture listing and on a table of small listings: header lines,
// member lines with the name from column 44, and every line it must pass over.
#include "structs/listing_reader.h"

#include "settings/user_profile.h"
#include "tests/structs/structs_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace structstest;
using Strings = std::vector<std::string>;

// A member line as the fixture listing prints one: the name starts in column 44.
std::string Member(int offset, int length, const std::string &name, const char *type = "ULONG") {
    // The widths fix that column: 2 + 6 + 3 + 6 + 3 + 20 + 3 = 43 characters stand before the
    // name. %-20s pads but does not cut, so a type longer than 20 characters would push the name
    // to the right.
    char line[512];
    std::snprintf(line, sizeof line, "| %6d | %6d | %-20s | %-30s |\n", offset, length, type,
                  name.c_str());
    return line;
}

// Header("A", 8) gives the words Aggregate, layout, structure, A, length, (bytes) and 8. Passing
// "union" as the kind changes only the third word, which is enough to make the reader drop the
// members that follow.
std::string Header(const std::string &tag, int size, const char *kind = "structure") {
    return "   Aggregate layout   " + std::string(kind) + " " + tag + "   length (bytes) " +
           std::to_string(size) + "\n";
}

// The reader fills global tables, so they are emptied before each Read and again after each test;
// otherwise structures would leak into whatever runs next in this process.
class Listing : public ::testing::Test {
  protected:
    void TearDown() override { hReset(); }
    static int Read(const std::string &text) {
        // A tag that is already in the table keeps its first layout, so without this reset a text
        // that reuses a tag would be checked against the members of an earlier one.
        hReset();
        return ReadListingText(text);
    }
};

TEST_F(Listing, TheFixtureListingGivesEveryStructureWithItsOffsets) {
    std::FILE *f = std::fopen((kFixtures + "/kernel.lst").c_str(), "r");
    ASSERT_NE(f, nullptr);
    hReset();
    EXPECT_EQ(ReadListing(f), 1);
    // The stream stays the test's own to close after the read.
    std::fclose(f);
    EXPECT_EQ(DescribeStruct("TCB"),
              "TCB[60] tcb_next@0:4 tcb_ptda@4:4 tcb_stack@8:4 tcb_esp@12:4 tcb_flags@16:4 "
              "tcb_tid@20:2 tcb_slot@22:2 tcb_priority@24:1 tcb_state@25:1 tcb_sleeps@26:2 "
              "tcb_name[16]@28:16 tcb_regs[4]@44:16");
    EXPECT_EQ(DescribeStruct("PTDA"),
              "PTDA[56] ptda_next@0:4 ptda_threads@4:4 ptda_pid@8:2 ptda_parent@10:2 "
              "ptda_ldt@12:2 ptda_threadcount@14:2 ptda_sem@16:8 ptda_module[32]@24:32");
    EXPECT_EQ(DescribeStruct("KSEM"), "KSEM[8] ks_count@0:4 ks_owner@4:4");
    EXPECT_EQ(DescribeStruct("_KSEMWAIT"), "_KSEMWAIT[12] sw_next@0:4 sw_thread@4:4 sw_timeout@8:4")
        << "the bit field of length 0 is skipped";
    EXPECT_EQ(DescribeStruct("REGS"), "REGS[none]") << "a union is no structure";
    EXPECT_EQ(EntryCount(g_structTable), 4u);
    // A listing fills the structure table only; the symbol and type tables stay empty.
    EXPECT_EQ(EntryCount(g_symbolTable) + EntryCount(g_typeTable), 0u);
}

// Each string in structs is both the lookup key and the expected description: tag[size], then
// name@offset:length for each member, or tag[none] when the tag must not be found. The count is
// the expected number of entries in the structure table.
struct Case {
    const char *name;
    std::string text;
    Strings structs;
    size_t count;
};

// Two cases depend on exact lengths. The long name has 40 + 1 + 40 = 81 characters, and the cut to
// 63 leaves 40 n, the space and 22 m. The 399 x fill one whole piece, so the next piece begins
// with the bar of the member line and is read as a member.
const Case kCases[] = {
    {"an empty file", "", {}, 0},
    {"a member before any header is skipped",
     Member(0, 4, "lost") + Header("A", 4) + Member(0, 4, "a"),
     {"A[4] a@0:4"},
     1},
    {"a second layout of a tag is ignored, members and all",
     Header("A", 4) + Member(0, 4, "a") + Header("A", 8) + Member(0, 8, "b"),
     {"A[4] a@0:4"},
     1},
    {"header rows, rules, zero lengths and non-numbers are skipped",
     Header("A", 8) + "| Offset | Length | Type | Member |\n|--------|--------|\n" +
         Member(0, 0, "bits") + "| x | 4 | y |\n" + Member(4, 4, "b"),
     {"A[8] b@4:4"},
     1},
    {"members of a union are not added to the structure before it",
     Header("A", 4) + Member(0, 4, "a") + Header("U", 4, "union") + Member(0, 4, "u"),
     {"A[4] a@0:4", "U[none]"},
     1},
    {"a header with fewer than five items opens nothing",
     Header("A", 4) + "Aggregate layout structure B length\n" + Member(0, 4, "b"),
     {"A[4]", "B[none]"},
     1},
    {"structure before the word Aggregate does not count",
     "structure B x y 4 Aggregate\n" + Member(0, 4, "b"),
     {"B[none]"},
     0},
    {"the open structure takes member lines after other lines",
     Header("A", 8) + Member(0, 4, "a") + "\n   some source line\n" + Member(4, 4, "b"),
     {"A[8] a@0:4 b@4:4"},
     1},
    {"a negative offset is read as it stands",
     Header("A", 4) + Member(-4, 4, "a"),
     {"A[4] a@-4:4"},
     1},
    {"a tab after the bar is no member line", Header("A", 4) + "|\t0 | 4 | x |\n", {"A[4]"}, 1},
    {"a line shorter than column 44 gives an empty name",
     Header("A", 4) + "| 0 | 4 | short |\n",
     {"A[4] @0:4"},
     1},
    {"a name without a closing bar runs to the end of the line, trimmed",
     Header("A", 4) + "|      0 |      4 | ULONG                | open_ended  \t\r\n",
     {"A[4] open_ended@0:4"},
     1},
    {"tags and names are cut to 63 characters",
     Header(std::string(70, 'T'), 4) +
         Member(0, 4, std::string(40, 'n') + " " + std::string(40, 'm')),
     {std::string(63, 'T') + "[4] " + std::string(40, 'n') + " " + std::string(22, 'm') + "@0:4"},
     1},
    {"a line longer than 399 characters is read in pieces",
     Header("A", 8) + Member(0, 4, "a") + std::string(399, 'x') + Member(4, 4, "piece"),
     {"A[8] a@0:4 piece@4:4"},
     1},
    {"carriage returns end no line of their own",
     "   Aggregate layout   structure A   length (bytes) 4\r\n|      0 |      4 | ULONG      "
     "          | a                              |\r\n",
     {"A[4] a@0:4"},
     1},
};

TEST_F(Listing, TheReaderTakesOnlyWhatItsTwoLineKindsGive) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.text), 1);
        for (const std::string &want : c.structs) {
            // The tag is the part before the bracket: "A[4] a@0:4" looks up A. For the cut tag
            // this means looking it up by its 63 characters.
            const std::string tag = want.substr(0, want.find('['));
            EXPECT_EQ(DescribeStruct(tag.c_str()), want);
        }
        // The count catches structures that the list of descriptions does not name, such as a
        // second entry for a repeated tag.
        EXPECT_EQ(EntryCount(g_structTable), c.count);
    }
}

TEST_F(Listing, TheIntegerSizeHasNoEffect) {
    const std::string text = ReadFixture("kernel.lst");
    const int32_t saved = g_profile.integerSize;
    std::string described[2];
    for (int i = 0; i < 2; ++i) {
        // The same text is read with 4 and then with 2. Read empties the tables in between, so the
        // second description comes from a new read and not from the layout kept from the first.
        g_profile.integerSize = i ? 2 : 4;
        EXPECT_EQ(Read(text), 1);
        described[i] = DescribeStruct("TCB");
    }
    // The profile is global, so the old size is put back. The check in the loop is an EXPECT,
    // which lets a failed read still reach this line.
    g_profile.integerSize = saved;
    EXPECT_EQ(described[0], described[1]);
}

} // namespace
