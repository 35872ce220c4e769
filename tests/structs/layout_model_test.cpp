// The layout tables: the bucket function, filing by ord, lookups that find the oldest entry
// of a name, the abort for a bad ord, and the reset that leaves nothing behind.
#include "structs/layout_model.h"

#include "platform/os/fault_guard.h"
#include "tests/structs/structs_test_support.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace structstest;

// The tables and the current-struct pointers are globals shared by the whole test program, so each
// test has to start from an empty model and hand one on.
class LayoutModel : public ::testing::Test {
  protected:
    // Resetting before the test matters as well as after it: tests below expect exact entry counts
    // and null lookups, which entries left by other code would upset.
    void SetUp() override { hReset(); }
    void TearDown() override { hReset(); }
};

TEST_F(LayoutModel, BucketsAreTheByteSumModulo211) {
    struct Case {
        const char *name;
        uint32_t bucket;
    };
    // Bytes must be summed as unsigned: "\x80\x80" is 128 + 128 = 256, and 256 % 211 = 45, while
    // signed chars would give a negative sum. "ab" and "ba" share 195 because a sum ignores order.
    const Case cases[] = {
        {"int", 331 % 211}, {"struct", 677 % 211}, {"", 0},          {"ab", 195},
        {"ba", 195},        {"\xff", 255 % 211},   {"\x80\x80", 45}, {"TCB", (84 + 67 + 66) % 211},
    };
    EXPECT_EQ(hHash("int"), 120u);
    EXPECT_EQ(hHash("struct"), 44u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hHash(c.name), c.bucket);
    }
}

TEST_F(LayoutModel, EntriesAreFiledByOrdAtTheTailOfTheirBucket) {
    hinsert(NewSymbolEntry("ab", 2, SYM_NAME));
    hinsert(NewTypeEntry("ab", "int ", 4));
    hinsert(NewStructEntry("ab", 8));
    hinsert(NewSymbolEntry("ba", 2, SYM_NAME)); // same bucket as ab
    // Only the symbol table may have a symbol at its head here. All three heads must exist, since
    // each is dereferenced.
    for (const LayoutTable *t : {&g_symbolTable, &g_typeTable, &g_structTable})
        EXPECT_EQ(t->buckets[hHash("ab")].head->ord == ORD_SYMBOL, t == &g_symbolTable);
    const EntryList &bucket = g_symbolTable.buckets[hHash("ab")];
    ASSERT_EQ(bucket.count, 2u);
    EXPECT_STREQ(static_cast<SymbolEntry *>(bucket.head)->name, "ab");
    EXPECT_STREQ(static_cast<SymbolEntry *>(bucket.tail)->name, "ba");
    // The back link is checked too, so the list holds together from either end.
    EXPECT_EQ(bucket.tail->prev, bucket.head);
    EXPECT_EQ(EntryCount(g_typeTable), 1u);
    EXPECT_EQ(EntryCount(g_structTable), 1u);
    EXPECT_EQ(DescribeType("ab"), "ab=4 'int '");
    EXPECT_EQ(DescribeStruct("ab"), "ab[8]");
}

TEST_F(LayoutModel, LookupsAreExactAndFindTheOldestEntryOfAName) {
    // The two "Tcb" entries differ in their second argument, 2 against 7, but the checks compare
    // pointers, so they tell which record was found and not merely that the name matched.
    SymbolEntry *first = static_cast<SymbolEntry *>(hinsert(NewSymbolEntry("Tcb", 2, 0x02)));
    hinsert(NewSymbolEntry("tcb", 2, 0x02));
    SymbolEntry *second = static_cast<SymbolEntry *>(hinsert(NewSymbolEntry("Tcb", 7, 0x02)));
    EXPECT_EQ(hFindSymbol("Tcb"), first);
    EXPECT_NE(hFindSymbol("tcb"), first);
    EXPECT_EQ(hFindSymbol("TCB"), nullptr);
    // A prefix of a stored name must not match.
    EXPECT_EQ(hFindSymbol("Tc"), nullptr);
    EXPECT_EQ(hFindInBucket(g_symbolTable, "Tcb"), first);
    EXPECT_NE(second, first);
    EXPECT_EQ(hFindType("Tcb"), nullptr) << "each table answers for itself";
    EXPECT_EQ(hFindStruct("Tcb"), nullptr);
}

// The by-name index gives exactly the answers a walk of the bucket from its head gives, for
// names that collide and for names that are absent.
TEST_F(LayoutModel, TheIndexAnswersAsTheBucketWalkDoes) {
    // The fixed seed gives the same names on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        std::string n;
        const int len = 1 + int(rng() % 6);
        for (int k = 0; k < len; ++k)
            n += char('a' + rng() % 4); // few letters: many equal sums, many repeats
        names.push_back(n);
        hinsert(NewStructEntry(n.c_str(), i));
    }
    for (const std::string &n : names) {
        SCOPED_TRACE(n);
        // The walk from the head is the reference: for a repeated name it gives the oldest entry,
        // and the index must return that very pointer, not a later duplicate.
        LayoutNode *walked = hFindInBucket(g_structTable, n.c_str());
        ASSERT_NE(walked, nullptr);
        EXPECT_EQ(hFindStruct(n.c_str()), walked);
    }
    // "aaaaaaa" uses a permitted letter but has seven of them, where generated names stop at six;
    // the others contain characters outside a to d.
    for (const char *absent : {"e", "abcde!", "zz", "aaaaaaa"}) {
        EXPECT_EQ(hFindStruct(absent), nullptr);
        EXPECT_EQ(hFindInBucket(g_structTable, absent), nullptr);
    }
    // Repeated names are filed again rather than merged, so the count equals the number of
    // insertions.
    EXPECT_EQ(EntryCount(g_structTable), names.size());
}

TEST_F(LayoutModel, AnEntryOfAnotherOrdAbortsTheParseThatRuns) {
    MemberEntry *member = NewMemberEntry();
    // Clearing first ensures that the message read below comes from this abort and not from an
    // earlier one.
    ClearLayoutAbort();
    EXPECT_FALSE(RunGuarded([&] { hinsert(member); }));
    EXPECT_STREQ(LastLayoutAbort(), "bad ord in hinsert");
    for (const LayoutTable *t : {&g_symbolTable, &g_typeTable, &g_structTable})
        EXPECT_EQ(EntryCount(*t), 0u);
    EXPECT_EQ(member->ord, ORD_MEMBER) << "the record itself stays as it was";
}

TEST_F(LayoutModel, ResetDeletesEverythingAndForgetsTheLinksIntoIt) {
    StructEntry *s = static_cast<StructEntry *>(hinsert(NewStructEntry("TCB", 60)));
    for (int i = 0; i < 3; ++i) {
        MemberEntry *m = NewMemberEntry();
        m->nameText = LayoutText("m");
        AppendMember(s, m);
    }
    hinsert(NewSymbolEntry("x", 2, SYM_NAME));
    hinsert(NewTypeEntry("T", "int ", 4));
    // These globals get values other than their reset ones, so that the checks after hReset can
    // fail if it skips one.
    g_currentStruct = s;
    g_dumpStruct = s;
    g_lineCounter = 77;
    // From here on s is treated as gone: the checks go through the globals and lookups and never
    // through the old pointer.
    hReset();
    EXPECT_EQ(g_currentStruct.load(), nullptr);
    EXPECT_EQ(g_dumpStruct, nullptr);
    EXPECT_EQ(g_lineCounter.load(), 1);
    EXPECT_EQ(hFindStruct("TCB"), nullptr);
    EXPECT_EQ(hFindSymbol("x"), nullptr);
    EXPECT_EQ(hFindType("T"), nullptr);
    for (const LayoutTable *t : {&g_symbolTable, &g_typeTable, &g_structTable}) {
        EXPECT_EQ(EntryCount(*t), 0u);
        // The index has to be emptied along with the buckets, or a lookup by name could still
        // reach a deleted entry.
        EXPECT_EQ(t->indexed, 0u);
    }
}

TEST_F(LayoutModel, MembersKeepTheirOrderAndNames) {
    StructEntry *s = static_cast<StructEntry *>(hinsert(NewStructEntry("s", 3)));
    SymbolEntry *sym = static_cast<SymbolEntry *>(hinsert(NewSymbolEntry("count", 2, SYM_NAME)));
    MemberEntry *parsed = NewMemberEntry();
    // This member takes its shown name from the linked symbol; the second gets neither a symbol
    // nor a nameText and is described as "(unnamed)".
    parsed->symbol = sym;
    parsed->elementSize = 2;
    parsed->count = 1;
    AppendMember(s, parsed);
    MemberEntry *unnamed = NewMemberEntry();
    unnamed->elementSize = 1;
    unnamed->count = 1;
    AppendMember(s, unnamed);
    EXPECT_EQ(s->members.count, 2u);
    // Each member reads as name:elementSize*count, so 2 and 1 give "count:2*1".
    EXPECT_EQ(DescribeStruct("s"), "s[3] count:2*1 (unnamed):1*1");
}

} // namespace
