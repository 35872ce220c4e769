// The listing writer of zelvon-layout on trees of types built by hand, read back by a reader
// that keeps to the listing reader's rules.
#include "tests/layout/listing_check.h"
#include "tools/zelvon-layout/layout_listing.h"

#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace layoutcheck;

// Owns the types of one test.
class Types {
  public:
    // Sizes are in bytes and taken as given, so a test can ask for a unit no C integer has, such
    // as the 3-byte one among the bit-field cases.
    const LayoutType *Int(uint64_t size, bool isSigned = true) {
        return Scalar(TypeKind::Int, size, isSigned);
    }
    const LayoutType *Char() { return Scalar(TypeKind::Char, 1, true); }
    const LayoutType *Ptr() { return Scalar(TypeKind::Pointer, 8, false); }
    const LayoutType *Enum(bool isSigned) { return Scalar(TypeKind::Enum, 4, isSigned); }
    // Nothing is computed from the fields: size is whatever the test states, even if the fields do
    // not fit it. The pointer is returned non-const so that a type can get its fields after it
    // exists, which a type that contains itself needs.
    LayoutType *Aggregate(TypeKind kind, std::string name, uint64_t size,
                          std::vector<LayoutField> fields = {}) {
        LayoutType t;
        t.kind = kind;
        t.size = size;
        t.name = std::move(name);
        t.fields = std::move(fields);
        return Add(std::move(t));
    }
    // The element must already exist, since its size is the starting point. A 2-byte element with
    // dims {2, 3} gives 2 * 2 * 3 = 12 bytes.
    const LayoutType *Array(const LayoutType *element, std::vector<int64_t> dims) {
        LayoutType t;
        t.kind = TypeKind::Array;
        t.element = element;
        t.dims = dims;
        t.size = element->size;
        // A negative bound turns the size to 0, and it stays 0 through the dimensions after it, so
        // an array without a bound takes no bytes.
        for (int64_t d : dims)
            t.size = d < 0 ? 0 : t.size * uint64_t(d);
        return Add(std::move(t));
    }

  private:
    const LayoutType *Scalar(TypeKind kind, uint64_t size, bool isSigned) {
        LayoutType t;
        t.kind = kind;
        t.size = size;
        t.isSigned = isSigned;
        return Add(std::move(t));
    }
    // Fields and arrays point at types added earlier. A deque keeps its elements where they are
    // when it grows at the end, so those pointers stay valid; in a vector they would dangle after
    // a reallocation.
    LayoutType *Add(LayoutType t) { return &store_.emplace_back(std::move(t)); }
    // The types live as long as this object, so a Types must outlive every use of the pointers it
    // gave out.
    std::deque<LayoutType> store_;
};

// The offset is in bytes from the start of the aggregate that directly holds the field, not of the
// outermost one. The writer has to add up the levels.
LayoutField Field(std::string name, const LayoutType *type, uint64_t offset) {
    LayoutField f;
    f.name = std::move(name);
    f.type = type;
    f.offset = offset;
    return f;
}

// The bit is counted from the start of the structure, and the byte offset is that rounded down:
// bit 35 gives offset 4, while bitOffset stays 35.
LayoutField BitField(std::string name, const LayoutType *type, uint64_t bit, uint32_t width) {
    LayoutField f = Field(std::move(name), type, bit / 8);
    f.isBitField = true;
    f.bitOffset = bit;
    f.bitWidth = width;
    return f;
}

// One run of the writer: the raw text, the writer's own counts, and what the reader made of the
// same text. Lines the reader skips can be seen only in the first two.
struct Written {
    std::string text;
    ListingStats stats;
    ReadResult read;
};

// The map puts the tables in order of tag, and one ListingStats gathers the counts of them all.
// The result of AppendLayoutTable is not looked at here, so tests about refused tables call it
// directly.
Written Write(const std::map<std::string, const LayoutType *> &tables) {
    Written w;
    AppendListingPreamble(&w.text);
    for (const auto &[tag, type] : tables)
        AppendLayoutTable(tag, *type, &w.text, &w.stats);
    w.read = ReadListingText(w.text);
    return w;
}

// The views own nothing. A string built for a row must last until ExpectRows returns, as a
// temporary inside the call expression does.
struct Row {
    std::string_view name;
    int offset, length;
    std::string_view extras;
};

// Compares the members in order, then runs each extras text through ParseExtras, so a row has to
// match the expected text and also be one the parser accepts.
void ExpectRows(const ReadStruct &s, const std::vector<Row> &rows) {
    // The counts must agree before both lists are indexed together. A fatal failure leaves only
    // this function; the calling test goes on.
    ASSERT_EQ(s.members.size(), rows.size()) << "table " << s.tag;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(s.tag + " member " + std::to_string(i));
        EXPECT_EQ(s.members[i].name, rows[i].name);
        EXPECT_EQ(s.members[i].offset, rows[i].offset);
        EXPECT_EQ(s.members[i].length, rows[i].length);
        EXPECT_EQ(s.members[i].extras, rows[i].extras);
        Extras e;
        std::string why;
        EXPECT_TRUE(ParseExtras(s.members[i].extras, &e, &why)) << why;
    }
}

TEST(LayoutListing, NestedMembersUnionsAnonymousMembersAndArraysReadBackAsWritten) {
    Types t;
    // This tagged structure is used twice in outer: as a plain member, whose own members are spelt
    // out, and as an array element, which is written by tag alone.
    const LayoutType *link = t.Aggregate(TypeKind::Struct, "link", 16,
                                         {Field("next", t.Ptr(), 0), Field("prev", t.Ptr(), 8)});
    // The size is 8 although the longest member has 6 bytes, as the alignment of an int would pad
    // it. The listing must show 8 for the union and 6 for text.
    const LayoutType *anonUnion =
        t.Aggregate(TypeKind::Union, "", 8,
                    {Field("i", t.Int(4), 0), Field("text", t.Array(t.Char(), {6}), 0)});
    const LayoutType *anonStruct =
        t.Aggregate(TypeKind::Struct, "", 4,
                    {Field("lo", t.Int(2, false), 0), Field("hi", t.Int(2, false), 2)});
    // The type has no tag but its member is called u, so its members are listed as u.word and
    // u.bytes, unlike those of the two nameless members, which get no prefix.
    const LayoutType *named = t.Aggregate(
        TypeKind::Union, "", 4,
        {Field("word", t.Int(4, false), 0), Field("bytes", t.Array(t.Int(1, false), {4}), 0)});
    // The last field starts at 128, exactly the size of the structure, which is where a flexible
    // array begins when there is no padding after it.
    const LayoutType *outer =
        t.Aggregate(TypeKind::Struct, "outer", 128,
                    {Field("id", t.Int(4), 0), Field("link", link, 8), Field("", anonUnion, 24),
                     Field("", anonStruct, 32), Field("u", named, 36),
                     Field("name", t.Array(t.Char(), {32}), 40),
                     Field("grid", t.Array(t.Int(2, false), {2, 3}), 72),
                     Field("links", t.Array(link, {2}), 88), Field("wide", t.Int(8, false), 120),
                     Field("flex", t.Array(t.Char(), {LayoutType::kNoBound}), 128)});
    const Written w = Write({{"outer", outer}, {"link", link}});
    EXPECT_TRUE(w.read.problems.empty()) << w.read.problems.front();
    const ReadStruct *s = w.read.find("outer");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size, 128);
    // Rows come depth first, each aggregate before its members, with offsets added up: link.prev
    // is 8 + 8 = 16 and hi is 32 + 2 = 34. The array links gets a single row with its element's
    // tag, size and count.
    ExpectRows(*s, {
                       {"id", 0, 4, "kind=int signed"},
                       {"link", 8, 16, "kind=struct tag=link"},
                       {"link.next", 8, 8, "kind=ptr"},
                       {"link.prev", 16, 8, "kind=ptr"},
                       {"<union#1>", 24, 8, "kind=union"},
                       {"i", 24, 4, "kind=int signed"},
                       {"text[6]", 24, 6, "kind=char signed elem=1 count=6"},
                       {"<struct#2>", 32, 4, "kind=struct"},
                       {"lo", 32, 2, "kind=int"},
                       {"hi", 34, 2, "kind=int"},
                       {"u", 36, 4, "kind=union"},
                       {"u.word", 36, 4, "kind=int"},
                       {"u.bytes[4]", 36, 4, "kind=int elem=1 count=4"},
                       {"name[32]", 40, 32, "kind=char signed elem=1 count=32"},
                       {"grid[2][3]", 72, 12, "kind=int elem=2 count=6"},
                       {"links[2]", 88, 32, "kind=struct tag=link elem=16 count=2"},
                       {"wide", 120, 8, "kind=int"},
                   });
    // The flexible array has no bytes: written, and skipped by the reader.
    EXPECT_NE(w.text.find("| flex[]"), std::string::npos);
    EXPECT_NE(w.text.find("kind=char signed elem=1 count=0"), std::string::npos);
    EXPECT_EQ(w.stats.tables, 2u);
    // The 17 rows above, the flexible array and the two members of link make 20: the writer counts
    // a line even where the reader skips it.
    EXPECT_EQ(w.stats.members, 20u);
}

// Offsets add up through nameless levels too: hi is 4 for m, 2 for the union, 0 for the structure
// and 1 of its own, 7 in all. Only m goes into the names of lo, hi and all, because C code reaches
// them as m.lo and so on.
TEST(LayoutListing, MembersOfAnonymousMembersKeepTheirCNamesAtEveryDepth) {
    Types t;
    const LayoutType *inner =
        t.Aggregate(TypeKind::Struct, "", 2, {Field("lo", t.Int(1), 0), Field("hi", t.Int(1), 1)});
    const LayoutType *anon =
        t.Aggregate(TypeKind::Union, "", 2, {Field("", inner, 0), Field("all", t.Int(2), 0)});
    const LayoutType *mid = t.Aggregate(TypeKind::Struct, "", 4, {Field("", anon, 2)});
    const LayoutType *top = t.Aggregate(TypeKind::Struct, "top", 8, {Field("m", mid, 4)});
    const Written w = Write({{"top", top}});
    ExpectRows(*w.read.find("top"), {
                                        {"m", 4, 4, "kind=struct"},
                                        {"m.<union>", 6, 2, "kind=union"},
                                        {"m.<struct>", 6, 2, "kind=struct"},
                                        {"m.lo", 6, 1, "kind=int signed"},
                                        {"m.hi", 7, 1, "kind=int signed"},
                                        {"m.all", 6, 2, "kind=int signed"},
                                    });
}

TEST(LayoutListing, BaseClassesLendTheirMembersToTheDerivedClass) {
    Types t;
    const LayoutType *base = t.Aggregate(TypeKind::Struct, "Base", 4, {Field("b", t.Int(4), 0)});
    // A base is a field without a name, and isBase is what tells it from an anonymous member. It
    // gets a row that shows its tag, and its member b is then listed without a prefix.
    LayoutField inherit = Field("", base, 0);
    inherit.isBase = true;
    const LayoutType *derived =
        t.Aggregate(TypeKind::Struct, "Derived", 8, {inherit, Field("d", t.Int(4), 4)});
    const Written w = Write({{"Derived", derived}});
    ExpectRows(*w.read.find("Derived"), {
                                            {"<base:Base>", 0, 4, "kind=struct tag=Base"},
                                            {"b", 0, 4, "kind=int signed"},
                                            {"d", 4, 4, "kind=int signed"},
                                        });
}

// The window of a bit-field: its storage unit when that holds it inside the structure, else
// the smallest power-of-two window from its first byte, else the bytes it touches.
TEST(LayoutListing, BitFieldsGetAWindowThatHoldsAllTheirBits) {
    // Here bit counts from the start of the structure and shift from the start of the window;
    // offset and length are the expected window in bytes.
    struct Case {
        const char *what;
        uint64_t unit, bit;
        uint32_t width;
        uint64_t structSize;
        int offset, length;
        unsigned shift;
    };
    // Bits 28 to 35 cross the end of the first int, so the window starts at byte 3 with shift 4,
    // and 4 + 8 = 12 bits need 2 bytes. Twenty bits from bit 4 need 3 bytes; a window of 4 would
    // pass the end of a 3-byte structure, so the 3 touched bytes are used. The 3-byte unit is no
    // power of two and is not taken as a window, though it would fit: 1 + 6 bits from byte 1 need
    // one byte.
    const Case cases[] = {
        {"first bits of an int", 4, 0, 3, 8, 0, 4, 0},
        {"inside the second int", 4, 35, 20, 8, 4, 4, 3},
        {"a whole 64-bit unit", 8, 64, 64, 16, 8, 8, 0},
        {"a char unit", 1, 13, 3, 4, 1, 1, 5},
        {"packed: straddles its int unit", 4, 28, 8, 8, 3, 2, 4},
        {"packed: int unit past the end", 4, 40, 12, 7, 5, 2, 0},
        {"packed: 3 bytes at the end", 4, 4, 20, 3, 0, 3, 4},
        {"packed: 64 bits from bit 4", 8, 4, 64, 9, 0, 9, 4},
        {"an odd-sized unit", 3, 9, 6, 3, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Types t;
        const LayoutType *field = t.Int(c.unit, false);
        const LayoutType *s = t.Aggregate(TypeKind::Struct, "s", c.structSize,
                                          {BitField("f", field, c.bit, c.width)});
        const Written w = Write({{"s", s}});
        ExpectRows(*w.read.find("s"),
                   {{"f", c.offset, c.length,
                     "kind=int bits=" + std::to_string(c.shift) + ":" + std::to_string(c.width)}});
        const ReadMember &m = w.read.find("s")->members[0];
        // Window and shift together must lead back to the declared bit: in the straddling case 3 *
        // 8 + 4 = 28.
        EXPECT_EQ(uint64_t(m.offset) * 8 + c.shift, c.bit) << "the window starts the field";
    }
}

TEST(LayoutListing, SignedBitFieldsAndEnumsSaySo) {
    Types t;
    // The three bit-fields share one 4-byte unit, so their rows have the same offset and length
    // and differ only in the shift. The enum array shows that the sign is also written for
    // elements.
    const LayoutType *s = t.Aggregate(
        TypeKind::Struct, "s", 8,
        {BitField("sv", t.Int(4, true), 0, 4), BitField("e", t.Enum(true), 4, 2),
         BitField("u", t.Enum(false), 6, 2), Field("b", t.Array(t.Enum(true), {1}), 4)});
    ExpectRows(*Write({{"s", s}}).read.find("s"),
               {
                   {"sv", 0, 4, "kind=int signed bits=0:4"},
                   {"e", 0, 4, "kind=enum signed bits=4:2"},
                   {"u", 0, 4, "kind=enum bits=6:2"},
                   {"b[1]", 4, 4, "kind=enum signed elem=4 count=1"},
               });
}

TEST(LayoutListing, NamesTheReaderCannotKeepAreWrittenSoThatItCan) {
    Types t;
    // One such name fits, but two joined by a dot make 81 characters, more than the 63 that a name
    // can keep.
    const std::string longName(40, 'n');
    const LayoutType *leaf = t.Aggregate(TypeKind::Struct, "", 4, {Field("field", t.Int(4), 0)});
    const LayoutType *mid = t.Aggregate(TypeKind::Struct, "", 4, {Field(longName, leaf, 0)});
    const LayoutType *s =
        t.Aggregate(TypeKind::Struct, "s", 16,
                    {Field(longName, mid, 0), Field(std::string(70, 'x'), t.Int(4), 4),
                     Field("AggregateCount", t.Int(4), 8), Field("bad name|\x01", t.Int(4), 12)});
    const Written w = Write({{"s", s}});
    EXPECT_TRUE(w.read.problems.empty()) << w.read.problems.front();
    // A path that is too long loses its leading part, marked by two dots, and keeps the end that
    // tells members apart. A single name that is too long is cut at 63 characters. The blank, the
    // bar and the control character each become a question mark, and a leading Aggregate gets a
    // small first letter so that the row cannot pass for a header.
    ExpectRows(*w.read.find("s"),
               {
                   {longName, 0, 4, "kind=struct"},
                   {"..nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", 0, 4, "kind=struct"},
                   {"..nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.field", 0, 4, "kind=int signed"},
                   {std::string(63, 'x'), 4, 4, "kind=int signed"},
                   {"aggregateCount", 8, 4, "kind=int signed"},
                   {"bad?name??", 12, 4, "kind=int signed"},
               });
    // Two shortened paths and the one cut name. Replacing characters or changing the first letter
    // does not count.
    EXPECT_EQ(w.stats.shortenedNames, 3u);
    // Only header lines hold the header word.
    size_t headers = 0;
    for (size_t at = w.text.find("Aggregate"); at != std::string::npos;
         at = w.text.find("Aggregate", at + 1))
        ++headers;
    // The search covers the preamble as well, so the word must not appear there either.
    EXPECT_EQ(headers, 1u);
}

TEST(LayoutListing, TagsThatCanHeadATable) {
    struct Case {
        std::string tag;
        bool listable;
    };
    // The limit lies between 63 and 64 characters. Blanks, tabs, bars and bytes outside ASCII rule
    // a tag out, while words that also occur in header lines do not.
    const Case cases[] = {
        {"list_head", true},           {std::string(63, 't'), true},
        {std::string(64, 't'), false}, {"", false},
        {"two words", false},          {"bar|tag", false},
        {"tab\there", false},          {"Foo<int>", true},
        {"caf\xc3\xa9", false},        {"AggregateThing", true},
        {"structure", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(IsListableTag(c.tag), c.listable);
        Types t;
        const LayoutType *s = t.Aggregate(TypeKind::Union, c.tag, 4, {Field("v", t.Int(4), 0)});
        std::string out;
        ListingStats stats;
        // The writer applies the same test as IsListableTag, and a refused tag must leave the
        // output untouched, without even a header.
        EXPECT_EQ(AppendLayoutTable(c.tag, *s, &out, &stats), c.listable);
        if (!c.listable) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        // There is no preamble in this text: the reader must find a table without one.
        const ReadResult r = ReadListingText(out);
        ASSERT_EQ(r.structs.size(), 1u);
        EXPECT_EQ(r.structs[0].tag, c.tag);
        EXPECT_EQ(r.structs[0].size, 4);
        ASSERT_EQ(r.structs[0].members.size(), 1u);
        EXPECT_NE(out.find("Aggregate union layout, structure " + c.tag + " of size 4\n"),
                  std::string::npos);
    }
}

TEST(LayoutListing, AnAggregateThatContainsItselfIsSpeltOutOnce) {
    Types t;
    // The type is made first and given its fields afterwards, since one of them refers to the type
    // itself.
    LayoutType *loop = t.Aggregate(TypeKind::Struct, "loop", 8);
    loop->fields = {Field("v", t.Int(4), 0), Field("self", loop, 4)};
    const Written w = Write({{"loop", loop}});
    // The inner loop gets its own row with the tag, and the descent ends there. Without that stop
    // the writer would go down for ever.
    ExpectRows(*w.read.find("loop"), {
                                         {"v", 0, 4, "kind=int signed"},
                                         {"self", 4, 8, "kind=struct tag=loop"},
                                     });
}

TEST(LayoutListing, NestingThatMultipliesStopsAtTheLimits) {
    // Twenty levels of ten members of the level below: 10^20 lines if spelt out in full.
    Types t;
    // All fields sit at offset 0, because only the number of lines matters here, not a believable
    // layout.
    const LayoutType *level = t.Int(4);
    for (int i = 0; i < 20; ++i) {
        std::vector<LayoutField> fields;
        for (int k = 0; k < 10; ++k)
            fields.push_back(Field("m" + std::to_string(k), level, 0));
        level = t.Aggregate(TypeKind::Struct, "", 4, fields);
    }
    const auto start = std::chrono::steady_clock::now();
    const Written w = Write({{"huge", level}});
    // The bound is generous. It is there to catch a writer that walks the whole tree and merely
    // stops printing, which would not end in any useful time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(w.read.problems.empty());
    // The table is filled exactly to the limit and still reads back without problems. What was
    // dropped shows only in membersLeftOut.
    EXPECT_EQ(w.read.find("huge")->members.size(), kMembersPerTableMax);
    EXPECT_GT(w.stats.membersLeftOut, 0u);

    // A chain deeper than the nesting limit stops at the limit.
    const LayoutType *chain = t.Int(4);
    // Each pass wraps the type so far in one more structure with a single member, so a level adds
    // one row and the limits on rows and on nesting can be told apart.
    for (int i = 0; i < 100; ++i)
        chain = t.Aggregate(TypeKind::Struct, "", 4, {Field("c", chain, 0)});
    const Written deep = Write({{"chain", chain}});
    EXPECT_EQ(deep.read.find("chain")->members.size(), kNestingMax);
    // Only the one member directly below the last written level is counted; the levels beneath it
    // are never visited.
    EXPECT_EQ(deep.stats.membersLeftOut, 1u) << "the members of the first level not spelt out";
    EXPECT_TRUE(deep.read.problems.empty());
}

TEST(LayoutListing, WhatDoesNotFitAThirtyTwoBitNumberIsLeftOut) {
    Types t;
    // No fields are needed: the size alone, one above the largest number a listing can hold, makes
    // the writer refuse the table.
    const LayoutType *big = t.Aggregate(TypeKind::Struct, "big", kListingNumberMax + 1);
    std::string out;
    ListingStats stats;
    EXPECT_FALSE(AppendLayoutTable("big", *big, &out, &stats));
    // One field has an offset that is too large and the other a length that is too large. Each is
    // dropped by itself, and near, which fits, keeps its row.
    const LayoutType *far =
        t.Aggregate(TypeKind::Struct, "far", 16,
                    {Field("near", t.Int(4), 0), Field("far", t.Int(4), kListingNumberMax + 1),
                     Field("huge", t.Array(t.Char(), {int64_t(kListingNumberMax) + 1}), 4)});
    const Written w = Write({{"far", far}});
    ExpectRows(*w.read.find("far"), {{"near", 0, 4, "kind=int signed"}});
    EXPECT_EQ(w.stats.membersLeftOut, 2u);
}

TEST(LayoutListing, EveryLineFitsAReadersPiece) {
    Types t;
    const std::string tag(63, 'T');
    const LayoutType *elem = t.Aggregate(TypeKind::Struct, tag, 1, {Field("b", t.Int(1), 0)});
    // Made to give the longest line: tag and member name at 63 characters, and offset, length and
    // count with ten digits. The dims {1000000000, 2} of a 1-byte element give 2000000000 bytes.
    const LayoutType *s =
        t.Aggregate(TypeKind::Struct, tag, 2000000000,
                    {Field(std::string(63, 'a'), t.Array(elem, {1000000000, 2}), 1999999999)});
    const Written w = Write({{tag, s}});
    EXPECT_TRUE(w.read.problems.empty()) << w.read.problems.front();
    size_t longest = 0;
    for (size_t at = 0; at < w.text.size();) {
        const size_t nl = w.text.find('\n', at);
        // The length is taken without the newline.
        longest = std::max(longest, nl - at);
        at = nl + 1;
    }
    EXPECT_LT(longest, 399u);
}

TEST(LayoutListing, ChosenTagsBringTheTablesOfTheirArrayElements) {
    Types t;
    const LayoutType *leaf = t.Aggregate(TypeKind::Struct, "leaf", 4, {Field("v", t.Int(4), 0)});
    const LayoutType *mid =
        t.Aggregate(TypeKind::Struct, "mid", 8, {Field("leaves", t.Array(leaf, {2}), 0)});
    // This structure has no tag and so cannot have a table, yet the selection must look through it
    // to find the array of mid.
    const LayoutType *holder =
        t.Aggregate(TypeKind::Struct, "", 16, {Field("mids", t.Array(mid, {2}), 0)});
    const LayoutType *top =
        t.Aggregate(TypeKind::Struct, "top", 24,
                    {Field("h", holder, 0), Field("p", t.Ptr(), 16), Field("single", leaf, 20)});
    const LayoutType *other = t.Aggregate(TypeKind::Struct, "other", 4, {});
    const std::map<std::string, const LayoutType *> all = {
        {"leaf", leaf}, {"mid", mid}, {"top", top}, {"other", other}};
    // A null result is how the selection learns that a tag does not exist.
    auto find = [&](const std::string &tag) -> const LayoutType * {
        auto at = all.find(tag);
        return at == all.end() ? nullptr : at->second;
    };
    std::vector<std::string> unknown;
    // top reaches mid through the untagged h, and mid reaches leaf through its own array. Asking
    // for top twice gives it once, and the result is in order of tag.
    EXPECT_EQ(SelectTags({"top", "nosuch", "top"}, find, &unknown),
              (std::vector<std::string>{"leaf", "mid", "top"}));
    EXPECT_EQ(unknown, std::vector<std::string>{"nosuch"});
    // Emptied so that the check below sees only what the next call adds.
    unknown.clear();
    EXPECT_EQ(SelectTags({"other"}, find, &unknown), std::vector<std::string>{"other"});
    EXPECT_TRUE(unknown.empty());
}

} // namespace
