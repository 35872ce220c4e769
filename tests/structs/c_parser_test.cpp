// The declaration parser against its acceptance table: for each input the result, the abort
// and check point, and exactly which structures and types the tables hold afterwards
// (including what was filed before an abort).
#include "structs/c_parser.h"

#include "settings/user_profile.h"
#include "tests/structs/structs_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace structstest;
using Strings = std::vector<std::string>;

// Runs the parser against its global tables with a known integer size. Diagnostics are turned off
// during a test because many cases abort on purpose, and would otherwise write their check points
// into the test output.
class Parser : public ::testing::Test {
  protected:
    void SetUp() override {
        // The integer size lives in the global profile, which other tests share, so it is put back
        // in TearDown.
        saved_ = g_profile.integerSize;
        g_profile.integerSize = 4;
        SetParserDiagnostics(nullptr);
    }
    void TearDown() override {
        SetParserDiagnostics(stderr);
        g_profile.integerSize = saved_;
        hReset();
    }
    // Parses a text on freshly loaded tables. The integer size has to be set before hLoadKeywords,
    // because the sizes of int, signed and unsigned are filed at that moment; setting it later
    // would leave the old ones in force. Tests call this several times in a row and rely on the
    // tables and the line counter starting over.
    static int Parse(const std::string &text, int integerSize = 4) {
        g_profile.integerSize = integerSize;
        hLoadKeywords();
        return ParseHeaderText(text);
    }
    int32_t saved_ = 0;
};

// One row of the table. A structure is written as its tag, its size in brackets, then each member
// as name:size*count: "b[36] name:1*32 n:4*1". A size of -1 means the tag is filed but has no
// finished body, and [none] that it is not filed. A type is written as name=size, its text in
// quotes, and after an arrow the structure it is linked to, if there is one.
struct Case {
    const char *name;
    std::string text;
    int integerSize;
    int result;
    const char *abort;  // the abort's text, null when the parse completed
    // Two different places can abort with the same "Syntax error" text; this number tells them
    // apart.
    int checkPoint;     // of the Expect that aborted, 0 otherwise
    Strings structs;    // DescribeStruct of each tag named (the tags it must hold)
    Strings types;      // DescribeType of each name
    // Catches structures that were filed although the row does not name them.
    size_t structCount; // all structures in the table
};

// Sizes carry no alignment padding: a 4-byte s and a 1-byte u give 5. The expected totals add up
// the member filed last when each declarator ends, not the whole member list. So a[16u] followed
// by long b gives 1 + 4 = 5, as the suffix u was filed as a member after a, and "int a; *; long b;
// 1;" gives 4 four times, 16. Keep this in mind when adding a row with odd input.
const Case kCases[] = {
    {"only skipped statements define nothing",
     "extern int f(int a, char *b);\nint counter;\nunion u { int a; long b; };\n"
     "enum e { A, B, C };\nstatic unsigned long ticks;\n",
     4,
     1,
     nullptr,
     0,
     {"u[none]", "e[none]"},
     {"counter=<none>"},
     0},
    {"a preprocessor line takes the next declaration with it",
     "#include <x.h>\nstruct a { int x; };\nstruct b { int y; };\n",
     4,
     1,
     nullptr,
     0,
     {"a[none]", "b[4] y:4*1"},
     {},
     1},
    {"a comment inside a body gives garbage members",
     "struct c { int a; /* the b */ int b; };",
     4,
     1,
     nullptr,
     0,
     {"c[8] a:4*1 the:4*1 b:4*1 b:4*1"},
     {},
     1},
    {"one int member", "struct a { int x; };", 4, 1, nullptr, 0, {"a[4] x:4*1"}, {}, 1},
    {"one int member with 2-byte integers",
     "struct a { int x; };",
     2,
     1,
     nullptr,
     0,
     {"a[2] x:2*1"},
     {},
     1},
    {"a character array and an int",
     "struct b { char name[32]; int n; };",
     4,
     1,
     nullptr,
     0,
     {"b[36] name:1*32 n:4*1"},
     {},
     1},
    {"the star stays in force",
     "struct c { int *p, q; };",
     4,
     1,
     nullptr,
     0,
     {"c[8] p:4*1 q:4*1"},
     {},
     1},
    {"the last type word wins",
     "struct d { short int s; unsigned char u; };",
     4,
     1,
     nullptr,
     0,
     {"d[5] s:4*1 u:1*1"},
     {},
     1},
    {"the last bracket pair is the count",
     "struct e { long a[2][3]; };",
     4,
     1,
     nullptr,
     0,
     {"e[12] a:4*3"},
     {},
     1},
    {"a bit-field width is ignored",
     "struct f { int a : 3; };",
     4,
     1,
     nullptr,
     0,
     {"f[4] a:4*1"},
     {},
     1},
    {"an empty body aborts", "struct p { };", 4, 0, "Syntax error", 0, {"p[-1]"}, {}, 1},
    {"a pointer to a tag never met aborts",
     "struct g { struct h *ph; };",
     4,
     0,
     "Syntax error",
     0,
     {"g[-1]"},
     {},
     1},
    {"a pointer to a declared tag is 4 bytes",
     "struct h;\nstruct g { struct h *ph; };",
     4,
     1,
     nullptr,
     0,
     {"h[-1]", "g[4] ph:4*1"},
     {},
     2},
    {"a member of a declared-only structure aborts",
     "struct h;\nstruct i { struct h hh; };",
     4,
     0,
     "Syntax error",
     0,
     {"h[-1]", "i[-1]"},
     {},
     2},
    {"an enum member has size 0",
     "struct j { enum colour c; };",
     4,
     1,
     nullptr,
     0,
     {"j[0] c:0*1"},
     {},
     1},
    {"a declaration without a member of its own counts the last member again",
     "struct k4 { int a; *; long b; 1; };",
     4,
     1,
     nullptr,
     0,
     {"k4[16] a:4*1 b:4*1"},
     {},
     1},
    // A closing brace right after a semicolon ends the body: the one of an anonymous union
    // inside a body ends the structure there, and the rest is skipped as a statement.
    {"the closing brace of an inner union ends the body",
     "struct k2 { int a; union { int b; long c; }; int d; };\nstruct k3 { int e; };",
     4,
     1,
     nullptr,
     0,
     {"k2[8] a:4*1 b:0*1 c:4*1", "k3[4] e:4*1"},
     {},
     2},
    {"typedef of a structure and a pointer to it",
     "typedef struct k { int x; } K, *PK;",
     4,
     1,
     nullptr,
     0,
     {"k[4] x:4*1"},
     {"K=4 'struct k' -> k", "PK=4 'struct k * '"},
     1},
    {"typedef of an anonymous structure defines nothing",
     "typedef struct { int x; } L;\nstruct after { int y; };",
     4,
     1,
     nullptr,
     0,
     {"after[4] y:4*1"},
     {"L=<none>"},
     1},
    {"a typedef without a name aborts after its structure",
     "typedef struct q { int x; };",
     4,
     0,
     "Syntax error",
     0,
     {"q[4] x:4*1"},
     {},
     1},
    {"a typedef of a structure without a body yet expects the body",
     "struct m;\ntypedef struct m M;",
     4,
     0,
     "Syntax error",
     379,
     {"m[-1]"},
     {"M=<none>"},
     1},
    {"a pointer typedef of a new tag",
     "typedef struct n *PN;",
     4,
     1,
     nullptr,
     0,
     {"n[-1]"},
     {"PN=4 'struct n *' -> n"},
     1},
    {"the same pointer typedef a second time aborts",
     "typedef struct n *PN;\ntypedef struct n *PN;",
     4,
     0,
     "Syntax error",
     379,
     {"n[-1]"},
     {"PN=4 'struct n *' -> n"},
     1},
    {"a variable after a body at file level aborts",
     "struct o { int x; } var;",
     4,
     0,
     "Syntax error",
     112,
     {"o[4] x:4*1"},
     {"var=<none>"},
     1},
    {"a variable of a structure type at file level aborts",
     "struct o var;",
     4,
     0,
     "Syntax error",
     379,
     {"o[-1]"},
     {},
     1},
    {"a prototype that begins with struct and a star aborts",
     "struct o *make(void);",
     4,
     0,
     "Syntax error",
     112,
     {"o[-1]"},
     {"make=4 'struct o *' -> o"},
     1},
    {"prototypes that begin with another word are skipped",
     "extern struct o *make(void);\nstruct o { int x; };",
     4,
     1,
     nullptr,
     0,
     {"o[4] x:4*1"},
     {"make=<none>"},
     1},
    {"an array typedef has the size of one element",
     "typedef char NAME[32];",
     4,
     1,
     nullptr,
     0,
     {},
     {"NAME=1 'char '"},
     0},
    {"a hexadecimal dimension gives count 0",
     "struct x { char a[0x10]; };",
     4,
     1,
     nullptr,
     0,
     {"x[1] a:1*0 x10:1*1"},
     {},
     1},
    {"a suffixed dimension gives the number before the suffix",
     "struct y { char a[16u]; long b; };",
     4,
     1,
     nullptr,
     0,
     {"y[5] a:1*16 u:1*1 b:4*1"},
     {},
     1},
    {"a second body appends and replaces the size",
     "struct z { int a; };\nstruct z { char b; };",
     4,
     1,
     nullptr,
     0,
     {"z[1] a:4*1 b:1*1"},
     {},
     1},
    {"a second typedef of a typedef name adds nothing",
     "typedef int T;\ntypedef long T;",
     4,
     1,
     nullptr,
     0,
     {},
     {"T=4 'int '"},
     0},
    {"typedef names size their members",
     "typedef unsigned short USHORT;\n"
     "typedef USHORT *PUSHORT;\nstruct u { USHORT a; PUSHORT b; USHORT c[3]; };",
     4,
     1,
     nullptr,
     0,
     {"u[12] a:2*1 b:4*1 c:2*3"},
     {"USHORT=2 'unsigned short '", "PUSHORT=4 'USHORT  * '"},
     1},
    {"near and far",
     "struct nf { char near *p; char far *q; int near n; };",
     4,
     1,
     nullptr,
     0,
     {"nf[8] p:2*1 q:4*1 n:2*1"},
     {},
     1},
    {"skipped words vanish",
     "struct sk { volatile int a; int _cdecl pascal b; };",
     4,
     1,
     nullptr,
     0,
     {"sk[8] a:4*1 b:4*1"},
     {},
     1},
    {"an anonymous structure at file level aborts",
     "struct { int x; } v;",
     4,
     0,
     "Syntax error",
     0,
     {},
     {},
     0},
    {"the end inside a skipped statement aborts",
     "int x",
     4,
     0,
     "unexpected end of file",
     0,
     {},
     {},
     0},
    {"the end inside a body aborts",
     "struct a { int x",
     4,
     0,
     "Syntax error.",
     0,
     {"a[-1]"},
     {},
     1},
    {"a member of undetermined size aborts",
     "struct w { mystery m; };",
     4,
     0,
     "Syntax error",
     0,
     {"w[-1]"},
     {},
     1},
    {"a word of 127 characters is a word",
     "struct " + std::string(127, 'w') + " { int x; };",
     4,
     1,
     nullptr,
     0,
     {std::string(127, 'w') + "[4] x:4*1"},
     {},
     1},
    {"a word of 128 characters aborts",
     "struct " + std::string(128, 'w') + " { int x; };",
     4,
     0,
     "compiler error ",
     0,
     {},
     {},
     0},
    {"two empty statements at the end abort",
     "struct a { int x; };;",
     4,
     0,
     "unexpected end of file",
     0,
     {"a[4] x:4*1"},
     {},
     1},
    {"a control byte is punctuation",
     "struct a { int x\x7f; };",
     4,
     1,
     nullptr,
     0,
     {"a[4] x:4*1"},
     {},
     1},
    // Left open, chosen here: the size of the type words comes back with the type text after
    // a comma, so B is an int and not a type of unknown size.
    {"after a comma the next declarator has the type words' size",
     "typedef int A, B;\ntypedef unsigned char BYTE, *PBYTE;\nstruct s { B b; BYTE c; };",
     4,
     1,
     nullptr,
     0,
     {"s[5] b:4*1 c:1*1"},
     {"B=4 'int '", "BYTE=1 'unsigned char '", "PBYTE=4 'unsigned char  * '"},
     1},
    // Left open, kept: a bracket followed by a word gives that word's token number.
    {"a dimension that is a word counts as its token number",
     "struct w { char s[N]; };",
     4,
     1,
     nullptr,
     0,
     {"w[1] s:1*2 N:1*1"},
     {},
     1},
    // Left open, chosen here: a union or enum member whose declaration ends in a bracket takes
    // the last name before it.
    {"an enum array member keeps its name",
     "struct v { enum e vals[2]; int n; };",
     4,
     1,
     nullptr,
     0,
     {"v[4] vals:0*1 n:4*1"},
     {},
     1},
    // The keyword of a typedef'd union or enum never becomes a type name, and its body's words
    // stay names: the typedef names a type of size 0, as union and enum members have.
    {"typedef enum and union name types of size 0",
     "typedef enum colour { RED, GREEN } colour_t;\ntypedef union { int a; long b; } U;\n"
     "typedef enum colour *pcolour_t;\n"
     "struct s { colour_t c; U u; enum colour e; pcolour_t p; int a; };",
     4,
     1,
     nullptr,
     0,
     {"s[8] c:0*1 u:0*1 e:0*1 p:4*1 a:4*1"},
     {"colour_t=0 'enum colour '", "U=0 'union '", "pcolour_t=4 'enum colour  * '", "a=<none>",
      "enum=<none>"},
     1},
};

TEST_F(Parser, TheAcceptanceTable) {
    // The rows do not depend on each other, since Parse reloads the tables. The checks inside are
    // non-fatal, so one bad row does not hide those after it.
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.text, c.integerSize), c.result);
        // A completed parse must leave a null pointer, not an empty text, so the two outcomes need
        // different checks.
        if (c.abort)
            EXPECT_STREQ(LastLayoutAbort(), c.abort);
        else
            EXPECT_EQ(LastLayoutAbort(), nullptr);
        EXPECT_EQ(LastCheckPoint(), c.checkPoint);
        for (const std::string &want : c.structs) {
            // The tag is what stands before the first bracket: "b[36] name:1*32 n:4*1" looks up b.
            // The description is then compared whole, so an extra member fails as well as a
            // missing one.
            const std::string tag = want.substr(0, want.find('['));
            EXPECT_EQ(DescribeStruct(tag.c_str()), want);
        }
        for (const std::string &want : c.types) {
            // Cut at the first equals sign, so "K=4 'struct k' -> k" looks up K.
            const std::string name = want.substr(0, want.find('='));
            EXPECT_EQ(DescribeType(name.c_str()), want);
        }
        // The tags are printed on a mismatch, because the count alone would not show which
        // structure is extra or absent.
        EXPECT_EQ(EntryCount(g_structTable), c.structCount) << ::testing::PrintToString(AllTags());
    }
}

TEST_F(Parser, KeywordsSeedTheSymbolAndTypeTables) {
    // 7 stands for a size that is neither 2 nor 4; it must be treated as 4.
    for (int size : {2, 4, 7}) {
        SCOPED_TRACE(size);
        g_profile.integerSize = size;
        hLoadKeywords();
        // The counts are the same in each round, so loading has to replace what the round before
        // filed instead of adding to it.
        EXPECT_EQ(EntryCount(g_symbolTable), 22u);
        EXPECT_EQ(EntryCount(g_typeTable), 9u);
        // This size applies to int, signed and unsigned; short stays 2 and long stays 4 whatever
        // the setting.
        const int32_t integer = size == 2 ? 2 : 4;
        struct Basic {
            const char *word;
            int32_t size;
        };
        for (Basic b : {Basic{"int", integer},
                        {"unsigned", integer},
                        {"signed", integer},
                        {"short", 2},
                        {"long", 4},
                        {"float", 4},
                        {"char", 1},
                        {"void", 0},
                        {"double", 8}}) {
            SCOPED_TRACE(b.word);
            const TypeEntry *t = hFindType(b.word);
            // Fatal, because the checks below go through the pointer.
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->size, b.size);
            // A basic type and its keyword are separate entries in two tables, tied together by
            // this number.
            EXPECT_EQ(t->tokenNumber, hFindSymbol(b.word)->tokenNumber);
            EXPECT_EQ(t->typeText, nullptr);
        }
    }
    // Works on the tables that the last round above left loaded. The bound is the number of
    // keyword rows; the row after them ends the table and is checked below the loop.
    for (int i = 0; i < 22; ++i) {
        const KeywordRow &row = KEYWORD_TABLE[i];
        SCOPED_TRACE(row.word);
        const SymbolEntry *sym = hFindSymbol(row.word);
        ASSERT_NE(sym, nullptr);
        EXPECT_EQ(sym->tokenNumber, row.tokenNumber);
        EXPECT_EQ(sym->flags, row.flags);
        // Checks both directions: a row with the flag must have a type, and a row without it, such
        // as struct, must not.
        EXPECT_EQ(hFindType(row.word) != nullptr, (row.flags & SYM_BASICTYPE) != 0);
    }
    EXPECT_EQ(KEYWORD_TABLE[22].tokenNumber, 0);
    // The loop above compares the loaded symbols with the same table they came from, so it would
    // not notice a wrong flag in that table. These two literals would.
    EXPECT_EQ(hFindSymbol("static")->flags, 0x89u);
    EXPECT_EQ(hFindSymbol("union")->flags, 0x80000011u);
    // Loading also sets the line counter back to 1, the number of the first line.
    EXPECT_EQ(g_lineCounter.load(), 1);
}

TEST_F(Parser, TheLexerMakesTokensOfWordsNumbersAndSingleCharacters) {
    hLoadKeywords();
    Token tokens[16];
    // The text packs the edge cases together: a tab, an underscore and digit inside a name, a
    // number running straight into a letter, a carriage return, a skipped word and a lone slash
    // just before the end.
    const int n = LexText("  struct\tTcb_1 42x;\r\n near _cdecl /", tokens, 16);
    struct Want {
        int32_t kind, value;
        const char *symbol;
    };
    // 42x splits into the number 42 and the name x. Blanks, the tab and the line feed give no
    // token, while the carriage return comes out as punctuation. The word _cdecl disappears. A
    // name has the value 2, which is why the table above expects the dimension in s[N] to give a
    // count of 2.
    const Want want[] = {{TOK_KEYWORD, KW_STRUCT, "struct"},
                         {TOK_NAME, 2, "Tcb_1"},
                         {TOK_NUMBER, 42, nullptr},
                         {TOK_NAME, 2, "x"},
                         {TOK_PUNCT, ';', nullptr},
                         {TOK_PUNCT, '\r', nullptr},
                         {TOK_KEYWORD, KW_NEAR, "near"},
                         {TOK_PUNCT, '/', nullptr},
                         {TOK_EOF, 0, nullptr}};
    // The end token is included in the count. Fatal, as a different count would let the loop
    // compare entries that do not belong together or were not filled in.
    ASSERT_EQ(n, int(std::size(want)));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].kind, want[i].kind);
        EXPECT_EQ(tokens[i].value, want[i].value);
        // Tokens without a symbol give a null pointer on both sides, which EXPECT_STREQ accepts as
        // equal.
        EXPECT_STREQ(tokens[i].symbol ? tokens[i].symbol->name : nullptr, want[i].symbol);
    }
    // The counter starts at 1 and the text holds one line feed, which gives 2.
    EXPECT_EQ(g_lineCounter.load(), 2) << "one line feed read";
    ASSERT_NE(hFindSymbol("Tcb_1"), nullptr);
    EXPECT_EQ(hFindSymbol("Tcb_1")->flags, uint32_t(SYM_NAME));
    // Two numbers and the end token make 3. The first number is above 2147483647, the largest
    // 32-bit value, and the next one must not be affected by that.
    EXPECT_EQ(LexText("99999999999 7", tokens, 4), 3);
    EXPECT_EQ(tokens[0].value, INT32_MAX) << "a number too large for 32 bits is held at the limit";
    EXPECT_EQ(tokens[1].value, 7);
}

TEST_F(Parser, TheFailureLineIsTheLineCounterWhereTheParseStopped) {
    // Three line feeds come before struct p, so the counter stands at 1 + 3 = 4 when its empty
    // body aborts the parse.
    EXPECT_EQ(Parse("struct a {\n int x;\n};\nstruct p { };\nstruct z { int y; };\n"), 0);
    EXPECT_EQ(g_lineCounter.load(), 4);
    EXPECT_EQ(DescribeStruct("a"), "a[4] x:4*1") << "what was filed before stays";
    // The parse ends at the failure and does not resume with the next declaration, so z is not
    // filed at all.
    EXPECT_EQ(DescribeStruct("z"), "z[none]");
    EXPECT_EQ(Parse("struct a { int x; };\n\n\n"), 1);
    // Three line feeds after the structure give 4 again. Had the counter carried on from the parse
    // before, it would be 7.
    EXPECT_EQ(g_lineCounter.load(), 4);
}

TEST_F(Parser, ExpectWritesItsCheckPointToStandardError) {
    // A temporary file takes the place of standard error, so the exact output can be read back.
    std::FILE *err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    // Has to come after SetUp, which turned the diagnostics off.
    SetParserDiagnostics(err);
    EXPECT_EQ(Parse("struct o { int x; } var;"), 0);
    EXPECT_EQ(Parse("struct o var;"), 0);
    EXPECT_EQ(Parse("struct p { };"), 0) << "an abort outside Expect writes nothing";
    // C requires a repositioning call between writing to a stream and reading from it; this one
    // also goes back to the start.
    std::rewind(err);
    char buf[128] = {};
    const size_t got = std::fread(buf, 1, sizeof buf - 1, err);
    // The parser still holds this stream after it is closed, so nothing may be parsed between here
    // and TearDown, which hands it stderr again.
    std::fclose(err);
    // Two lines for three failed parses: the empty body aborts without passing through Expect and
    // adds none.
    EXPECT_EQ(std::string(buf, got), "source line 112\nsource line 379\n");
}

// The preprocessed fixture headers, as gcc -E -P writes them from tests/structs/fixtures/include.
TEST_F(Parser, TheFixtureKernelHeaders) {
    std::FILE *f = std::fopen(ZELVON_SOURCE_DIR "/tests/structs/fixtures/kernel.i", "r");
    ASSERT_NE(f, nullptr);
    // ParseHeaderFile is called directly here, not through Parse, so the test loads the keywords
    // itself. The integer size is the 4 from SetUp.
    hLoadKeywords();
    EXPECT_EQ(ParseHeaderFile(f), 1);
    std::fclose(f);
    // The size is the plain sum of the members: five of 4 bytes make 20, two of 2 make 24, then 1
    // + 1 + 2 make 28, the 16 characters 44, and the four 4-byte registers 60.
    EXPECT_EQ(DescribeStruct("TCB"),
              "TCB[60] tcb_next:4*1 tcb_ptda:4*1 tcb_stack:4*1 tcb_esp:4*1 tcb_flags:4*1 "
              "tcb_tid:2*1 tcb_slot:2*1 tcb_priority:1*1 tcb_state:1*1 tcb_sleeps:2*1 "
              "tcb_name:1*16 tcb_regs:4*4");
    // ptda_sem has 8 bytes because it is a KSEM held by value, whose size is checked just below.
    // The sum is 4 + 4, four times 2, 8 and 32, together 56.
    EXPECT_EQ(DescribeStruct("PTDA"),
              "PTDA[56] ptda_next:4*1 ptda_threads:4*1 ptda_pid:2*1 ptda_parent:2*1 ptda_ldt:2*1 "
              "ptda_threadcount:2*1 ptda_sem:8*1 ptda_module:1*32");
    EXPECT_EQ(DescribeStruct("KSEM"), "KSEM[8] ks_count:4*1 ks_owner:4*1");
    EXPECT_EQ(DescribeStruct("_KSEMWAIT"),
              "_KSEMWAIT[12] sw_next:4*1 sw_thread:4*1 sw_timeout:4*1");
    EXPECT_EQ(EntryCount(g_structTable), 4u);
    EXPECT_EQ(DescribeType("PTCB"), "PTCB=4 ' * '");
    // The same name is both a structure tag and a type, kept in separate tables, and the type
    // takes its size from the structure.
    EXPECT_EQ(DescribeType("PTDA"), "PTDA=56 'struct PTDA' -> PTDA");
    EXPECT_EQ(DescribeType("PPTDA"), "PPTDA=4 'struct PTDA * '");
    EXPECT_EQ(DescribeType("SCHEDCLASS"), "SCHEDCLASS=0 'enum sched_class '");
    // The text has the words of the declaration as written, so it names USHORT and not the
    // unsigned short behind it.
    EXPECT_EQ(DescribeType("SEL"), "SEL=2 'USHORT '");
    // A function name must not end up as a type.
    EXPECT_EQ(DescribeType("tcb_find"), "tcb_find=<none>");
}

TEST_F(Parser, AFileIsReadAsTheTextIs) {
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // More than one read buffer, so words and numbers straddle buffer ends.
    std::string text;
    // The number in the tag and in the dimension grows from one digit to four, so the lines differ
    // in length and the buffer ends fall at different places within them.
    for (int i = 0; i < 4000; ++i)
        text += "struct s" + std::to_string(i) + " { char name_of_it[" + std::to_string(i) +
                "]; long l; };\n";
    std::fwrite(text.data(), 1, text.size(), f);
    // Needed before reading, as the stream was just written to and stands at its end.
    std::rewind(f);
    hLoadKeywords();
    EXPECT_EQ(ParseHeaderFile(f), 1);
    std::fclose(f);
    EXPECT_EQ(EntryCount(g_structTable), 4000u);
    // The last structure shows that nothing went astray on the way: 3999 characters and a 4-byte
    // long make 4003. A number cut at a buffer end would give a wrong count here or a wrong tag.
    EXPECT_EQ(DescribeStruct("s3999"), "s3999[4003] name_of_it:1*3999 l:4*1");
    // One line feed for each of the 4000 structures, on top of the starting 1.
    EXPECT_EQ(g_lineCounter.load(), 4001);
}

} // namespace
