// The struct list's layout view: both formats, counts of 0, and a Length that can differ from
// the stored size.
#include "structs/layout_view.h"

#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/listing_reader.h"
#include "tests/structs/structs_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace structstest;
using Strings = std::vector<std::string>;

// Text goes through the header parser or the listing reader into the global tables, the structure
// is found there by its tag, and the formatter's lines are collected by a recorder. The reset
// after each test keeps one test's tags from being found by the next.
class LayoutView : public ::testing::Test {
  protected:
    void TearDown() override { hReset(); }
    Strings ViewParsed(const std::string &text, const char *tag) {
        // The reset after the previous test emptied the symbol table, keywords included, so they
        // are filed again before each parse.
        hLoadKeywords();
        EXPECT_EQ(ParseHeaderText(text), 1);
        return View(tag, false);
    }
    Strings View(const char *tag, bool listing) {
        LineRecorder out;
        const StructEntry *s = hFindStruct(tag);
        EXPECT_NE(s, nullptr);
        // The expectation above records a failure but does not stop the function, so a missing tag
        // must be kept from the formatter; the result is then an empty list.
        if (s)
            FormatLayoutView(s, listing, out.sink());
        for (const RecordedLine &l : out.lines) {
            EXPECT_TRUE(l.shown) << "the view goes to the display whatever the capture mode";
            EXPECT_EQ(l.log, LogFormat::AsIs);
        }
        return out.texts();
    }
};

TEST_F(LayoutView, AParsedStructureWithSizeCountAndOffset) {
    // The size of int comes from the profile and has to be set before the parse. With 4, n takes
    // offsets 0x20 to 0x23 and the length is 32 + 4 = 36, shown as 0024 because the columns are
    // hexadecimal.
    g_profile.integerSize = 4;
    EXPECT_EQ(ViewParsed("struct s { char name[32]; int n; };", "s"),
              (Strings{"Structure tag:s\n", " Field name            len size +off\n",
                       " name                 0001 0020 +0000\n",
                       " n                    0004 0001 +0020\n", " Length = 0024\n"}));
}

TEST_F(LayoutView, ACountOfZeroAddsNothingToTheOffset) {
    // The count in 0x10 is read as 0, and x10 becomes a member of its own with size 1. So a adds 1
    // * 0 and x10 also starts at 0, b follows at 1 without alignment, and the length is 0 + 1 + 2
    // = 3.
    EXPECT_EQ(ViewParsed("struct x { char a[0x10]; short b; };", "x"),
              (Strings{"Structure tag:x\n", " Field name            len size +off\n",
                       " a                    0001 0000 +0000\n",
                       " x10                  0001 0001 +0000\n",
                       " b                    0002 0001 +0001\n", " Length = 0003\n"}));
}

TEST_F(LayoutView, TheLengthIsTheSumOfTheMembersShown) {
    // The stray * and 1 do not fail the parse; ViewParsed still expects it to return 1.
    const Strings lines = ViewParsed("struct k4 { int a; *; long b; 1; };", "k4");
    EXPECT_EQ(hFindStruct("k4")->size, 16) << "the stored size counted members twice";
    EXPECT_EQ(lines.back(), " Length = 0008\n");
}

TEST_F(LayoutView, AListingStructureWithOffsetAndLength) {
    hReset();
    ASSERT_EQ(ReadListingText("Aggregate layout structure _KSEMWAIT length (bytes) 12\n"
                              "|      0 |      4 | struct _KSEMWAIT *   | sw_next         |\n"
                              "|      4 |      4 | struct TCB *         | sw_thread       |\n"
                              "|     36 |     40 | char                 | sw_reason[40]   |\n"),
              1);
    // Offsets and lengths are the listing's own, turned into hexadecimal: 36 and 40 become 0024
    // and 0028. The gap between 8 and 36 stays, nothing is checked against the stated length of
    // 12, and this format has no Length line.
    EXPECT_EQ(View("_KSEMWAIT", true),
              (Strings{"Structure tag:_KSEMWAIT\n", " Field name           +off   len\n",
                       " sw_next              +0000 0004\n", " sw_thread            +0004 0004\n",
                       " sw_reason[40]        +0024 0028\n"}));
}

} // namespace
