// zelvon-layout run as a make step on objects, a program and a module-like object that gcc
// builds here from fixtures/layouts.h; every member's offset and size must be what a program
// built from the same header prints with offsetof and sizeof. Also its answers to bad input.
#include "platform/os/command.h"
#include "tests/layout/listing_check.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace layoutcheck;

// Both paths come from macros set by the build. They need to be absolute, because Shell changes to
// the workshop directory before it runs a command that uses them.
const std::string kTool = ZELVON_LAYOUT_TOOL;
const std::string kFixtures = LAYOUT_FIXTURES;

// Makes `s` one word for the shell. Nothing is special inside single quotes except the quote
// itself, so each one closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string &s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string &path, std::string_view bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the tool is started on it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct ShellRun {
    int status = -1;
    std::string out, err;
};

// A directory of its own for the whole suite: the artifacts are built once.
class Workshop {
  public:
    Workshop() {
        std::random_device rd;
        // The random number keeps test processes that run at the same time out of each other's
        // directories.
        dir_ = fs::temp_directory_path() / ("zelvon-layout-" + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    ~Workshop() {
        std::error_code ec;
        // The overload with an error code doesn't throw, as an exception leaving a destructor
        // would end the process.
        fs::remove_all(dir_, ec);
    }
    std::string file(const std::string &name) const { return (dir_ / name).string(); }

    // Runs a shell command line in the directory, with its output captured.
    ShellRun Shell(const std::string &line) const {
        // Each run overwrites the same two files, so their text is copied into the result before
        // Shell returns.
        const std::string out = file("run.out"), err = file("run.err");
        ShellRun r;
        // The parentheses make the redirections cover the whole line. Without them, in "compile &&
        // run" only the output of the last command would be captured.
        r.status = RunCommandLine(("cd " + Quote(dir_.string()) + " && (" + line + ") >" +
                                   Quote(out) + " 2>" + Quote(err))
                                      .c_str());
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }

    // The tool, with a time limit: bad input must not make it hang.
    ShellRun Tool(const std::vector<std::string> &args) const {
        // When the limit is reached, timeout exits with 124, which is none of the statuses 0, 1
        // and 2 that the tests expect of the tool.
        std::string line = "timeout 120 " + Quote(kTool);
        for (const std::string &a : args)
            line += " " + Quote(a);
        return Shell(line);
    }

  private:
    fs::path dir_;
};

// The truth program's lines (fixtures/truth.c).
struct TruthMember {
    std::string what; // member, array, bits
    std::string name, kind;
    uint64_t offset = 0, length = 0; // bits: first bit and width
    bool isSigned = false;
    // Filled from array lines only; other members keep zeros.
    uint64_t elem = 0, count = 0;
};

struct TruthTable {
    std::string tag;
    uint64_t size = 0;
    std::vector<TruthMember> members;
};

// A table line is "table TAG SIZE"; the lines after it describe its members. For example "array t
// a 8 12 int 1 4 3" gives member a at offset 8, length 12, kind int, signed, with elem 4 and count
// 3.
std::vector<TruthTable> ParseTruth(const std::string &text) {
    std::vector<TruthTable> tables;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string what, tag;
        w >> what >> tag;
        if (what == "table") {
            tables.push_back({tag, 0, {}});
            w >> tables.back().size;
            continue;
        }
        TruthMember m;
        m.what = what;
        int sgn = 0;
        w >> m.name >> m.offset >> m.length >> m.kind >> sgn;
        m.isSigned = sgn != 0;
        if (what == "array")
            w >> m.elem >> m.count;
        // A missing field or a word in place of a number leaves the stream failed, so one check
        // after the last read covers the whole line.
        EXPECT_FALSE(w.fail()) << line;
        // Members join the latest table, so a table line has to come before the first member:
        // back() of an empty vector is undefined.
        tables.back().members.push_back(m);
    }
    return tables;
}

// Names of the member lines with no bytes in `tag`'s table, which the reader skips.
std::set<std::string> ZeroLengthNames(const std::string &listing, const std::string &tag) {
    std::set<std::string> names;
    // The text on both sides of the tag makes it match as a whole, so looking for "bits" doesn't
    // stop at a table named "bits2".
    const size_t head = listing.find(", structure " + tag + " of size ");
    if (head == std::string::npos)
        return names;
    std::istringstream in(listing.substr(listing.find('\n', head) + 1));
    std::string line;
    // An empty line ends the table; reading on would collect names from the next one.
    while (std::getline(in, line) && !line.empty()) {
        // atoi also returns 0 for text that is no number, so a digit is required at index 24 as
        // well. The size test comes first because the later parts index into the line.
        if (line.size() > 44 && std::atoi(line.c_str() + 15) == 0 &&
            std::isdigit(static_cast<unsigned char>(line[24]))) {
            std::string name = line.substr(43, line.find('|', 43) - 43);
            TrimRightBlanks(&name);
            names.insert(name);
        }
    }
    return names;
}

// Checks one table in both directions: nothing missing, nothing extra, and the same order. A
// failed ASSERT leaves only this function, so the caller goes on with its next table.
void CompareWithTruth(const std::string &listing, const ReadResult &read, const TruthTable &t) {
    SCOPED_TRACE("table " + t.tag);
    const ReadStruct *s = read.find(t.tag);
    ASSERT_TRUE(s) << "no table";
    EXPECT_EQ(uint64_t(s->size), t.size);
    std::vector<const TruthMember *> withBytes;
    std::set<std::string> empty;
    for (const TruthMember &m : t.members) {
        // ReadListingText drops lines whose length is not positive, so these members can't be in
        // s->members and are looked up in the raw listing instead. For bits, length is a width in
        // bits, so they stay with the others.
        if (m.what != "bits" && m.length == 0)
            empty.insert(m.name);
        else
            withBytes.push_back(&m);
    }
    std::vector<std::string> got, want;
    for (const ReadMember &m : s->members)
        got.push_back(m.name);
    for (const TruthMember *m : withBytes)
        want.push_back(m->name);
    // This has to be fatal: the loop below pairs both lists by index, which needs equal counts and
    // the same order.
    ASSERT_EQ(got, want) << "member lines, in order";
    EXPECT_EQ(ZeroLengthNames(listing, t.tag), empty) << "members without bytes";
    for (size_t i = 0; i < withBytes.size(); ++i) {
        const TruthMember &m = *withBytes[i];
        const ReadMember &r = s->members[i];
        SCOPED_TRACE("member " + m.name + " | " + r.extras);
        Extras e;
        std::string why;
        ASSERT_TRUE(ParseExtras(r.extras, &e, &why)) << why;
        EXPECT_EQ(e.kind, m.kind);
        EXPECT_EQ(e.isSigned, m.isSigned);
        // The truth program counts bit-fields in bits and the listing counts bytes, hence the
        // factor 8: offset 4 and length 4 must match first bit 32 and width 32.
        if (m.what == "bits" && !e.isBits) {
            // A bit-field as wide as its whole unit is an ordinary member to some producers
            // (clang): the same bytes, the same value.
            EXPECT_EQ(uint64_t(r.offset) * 8, m.offset);
            EXPECT_EQ(uint64_t(r.length) * 8, m.length);
            continue;
        }
        if (m.what == "bits") {
            // The shift counts from the start of the listed bytes: offset 4 with shift 5 is bit 37
            // of the structure.
            EXPECT_EQ(uint64_t(r.offset) * 8 + e.shift, m.offset) << "first bit";
            EXPECT_EQ(e.width, m.length);
            // With a length of 4 bytes and shift 5, a width of 27 just fits (32 bits) and 28 would
            // not.
            EXPECT_LE(e.shift + e.width, unsigned(r.length) * 8) << "the window holds it";
            EXPECT_LE(uint64_t(r.offset + r.length), t.size) << "the window lies inside";
            continue;
        }
        EXPECT_FALSE(e.isBits);
        EXPECT_EQ(uint64_t(r.offset), m.offset);
        EXPECT_EQ(uint64_t(r.length), m.length);
        EXPECT_EQ(e.isArray, m.what == "array");
        if (m.what == "array") {
            EXPECT_EQ(e.elem, m.elem);
            EXPECT_EQ(e.count, m.count);
        }
    }
}

struct Artifact {
    // Also the file that `build` must produce, since Build returns the path made from this name.
    const char *name;
    const char *build;  // shell commands run in the workshop, CC being the compiler
    bool hasModulePart; // holds struct only_in_b
    bool clang = false; // built by clang (CLANG), and compared with clang's truth
};

// Tests pick entries by index, 0 for object.o and 5 for module.ko, so new ones belong at the end.
// The programs link truth.c because it supplies main.
const Artifact kArtifacts[] = {
    {"object.o", "$CC -g -c $F/layouts_a.c -o object.o", false},
    {"object-dwarf4.o", "$CC -gdwarf-4 -c $F/layouts_a.c -o object-dwarf4.o", false},
    {"object-dwarf2.o", "$CC -gdwarf-2 -gstrict-dwarf -c $F/layouts_a.c -o object-dwarf2.o", false},
    {"program-type-units",
     "$CC -gdwarf-4 -fdebug-types-section -I$F $F/truth.c $F/layouts_a.c $F/layouts_b.c "
     "-o program-type-units",
     true},
    {"program", "$CC -g -O2 -I$F $F/truth.c $F/layouts_a.c $F/layouts_b.c -o program", true},
    {"module.ko",
     "$CC -g -c $F/layouts_a.c -o mod_a.o && $CC -g -c $F/layouts_b.c -o mod_b.o && "
     "ld -r mod_a.o mod_b.o -o module.ko",
     true},
    // Another producer: string offsets through .debug_str_offsets, relocated too.
    {"object-clang.o", "$CLANG -g -c $F/layouts_a.c -o object-clang.o", false, true},
    {"module-clang.ko",
     "$CLANG -g -c $F/layouts_a.c -o clang_a.o && $CLANG -g -c $F/layouts_b.c -o clang_b.o && "
     "ld -r clang_a.o clang_b.o -o module-clang.ko",
     true, true},
};

// Static members hold what the tests share: the directory and the tables printed by two truth
// programs, one for each compiler, so that a listing is compared with the layout its own compiler
// chose.
class LayoutTool : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shop_ = new Workshop;
        const char *cc = std::getenv("ZELVON_TEST_CC");
        // The semicolon makes these assignments commands of their own. As a mere prefix to a
        // command they would take effect only after the shell had expanded $CC and $F in it.
        env_ = std::string("CC=") + Quote(cc && *cc ? cc : "gcc") +
               " CLANG=clang F=" + Quote(kFixtures) + "; ";
        const ShellRun truth = shop_->Shell(env_ + "$CC -I$F $F/truth.c -o truth && ./truth");
        // A failure here returns early and leaves the later pointers null, which the deletes in
        // TearDownTestSuite accept.
        ASSERT_EQ(truth.status, 0) << truth.err;
        truth_ = new std::vector<TruthTable>(ParseTruth(truth.out));
        const ShellRun clangTruth =
            shop_->Shell(env_ + "$CLANG -I$F $F/truth.c -o clang-truth && ./clang-truth");
        ASSERT_EQ(clangTruth.status, 0) << clangTruth.err;
        clangTruth_ = new std::vector<TruthTable>(ParseTruth(clangTruth.out));
    }
    static void TearDownTestSuite() {
        delete truth_;
        delete clangTruth_;
        delete shop_;
    }
    void SetUp() override { ASSERT_TRUE(fs::exists(kTool)) << "build zelvon-layout first"; }

    // Runs the recipe at each call. It uses EXPECT because ASSERT can't be used in a function that
    // returns a value; after a failed build the caller still gets the path.
    static std::string Build(const Artifact &a) {
        const ShellRun r = shop_->Shell(env_ + a.build);
        EXPECT_EQ(r.status, 0) << a.build << "\n" << r.err;
        return shop_->file(a.name);
    }

    static inline Workshop *shop_ = nullptr;
    static inline std::string env_;
    static inline std::vector<TruthTable> *truth_ = nullptr;
    static inline std::vector<TruthTable> *clangTruth_ = nullptr;
};

TEST_F(LayoutTool, EveryMemberHasTheOffsetAndSizeTheCompilerGaveIt) {
    // Without a lower bound, a truth program that printed little or nothing would let the loops
    // below pass with nothing compared.
    ASSERT_GE(truth_->size(), 12u);
    for (const Artifact &a : kArtifacts) {
        SCOPED_TRACE(a.name);
        const std::string path = Build(a);
        const ShellRun r = shop_->Tool({path});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const ReadResult read = ReadListingText(r.out);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(read.problems.empty()) << read.problems.front();
        for (const TruthTable &t : a.clang ? *clangTruth_ : *truth_) {
            if (t.tag == "only_in_b" && !a.hasModulePart) {
                // Objects made from layouts_a.c alone must not list this structure.
                EXPECT_FALSE(read.find(t.tag));
                continue;
            }
            CompareWithTruth(r.out, read, t);
        }
    }
}

TEST_F(LayoutTool, NamedTagsBringOnlyThemAndTheTablesOfTheirArrayElements) {
    // module.ko holds both source files, so only_in_b can be asked for too.
    const std::string path = Build(kArtifacts[5]);
    struct Case {
        std::vector<std::string> tags;
        // Compared as a list, so order counts, and it isn't the order of the request: asking for
        // arrays and bits puts anon_typedef_t first.
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {{"padded"}, {"padded"}},
        {{"deep"}, {"deep", "padded"}},
        {{"arrays", "bits"}, {"anon_typedef_t", "arrays", "bits", "list_link"}},
        {{"only_in_b"}, {"only_in_b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tags.front());
        std::vector<std::string> args = {path};
        args.insert(args.end(), c.tags.begin(), c.tags.end());
        const ShellRun r = shop_->Tool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const ReadResult read = ReadListingText(r.out);
        std::vector<std::string> tables;
        for (const ReadStruct &s : read.structs)
            tables.push_back(s.tag);
        EXPECT_EQ(tables, c.tables);
        for (const TruthTable &t : *truth_)
            if (read.find(t.tag))
                CompareWithTruth(r.out, read, t);
    }
}

TEST_F(LayoutTool, ATagTheFileDoesNotHaveIsReportedAndTheOthersAreWritten) {
    const std::string path = Build(kArtifacts[0]);
    const ShellRun r = shop_->Tool({path, "padded", "only_in_b", "nosuch"});
    // The status reports the missing tags even though the table for padded was written.
    EXPECT_EQ(r.status, 1);
    const ReadResult read = ReadListingText(r.out);
    ASSERT_EQ(read.structs.size(), 1u);
    EXPECT_EQ(read.structs[0].tag, "padded");
    EXPECT_EQ(r.err, "zelvon-layout: " + path + " has no structure or union named only_in_b\n" +
                         "zelvon-layout: " + path + " has no structure or union named nosuch\n");
}

TEST_F(LayoutTool, BadInputGetsAMessageAndAFailureStatusNeverACrash) {
    const std::string object = Build(kArtifacts[0]);
    const std::string module = Build(kArtifacts[5]);
    const ShellRun typeUnits =
        shop_->Shell(env_ + "$CC -gdwarf-4 -fdebug-types-section -c $F/layouts_a.c -o tu.o");
    ASSERT_EQ(typeUnits.status, 0) << typeUnits.err;
    const ShellRun plain = shop_->Shell(env_ + "$CC -c $F/layouts_a.c -o plain.o");
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string bytes = ReadFile(object), moduleBytes = ReadFile(module);
    // Makes sure that 64 bytes, and half of the file, are real cuts.
    ASSERT_GT(bytes.size(), 1000u);
    std::string bigEndian = bytes;
    bigEndian[5] = 2; // EI_DATA: ELFDATA2MSB
    const std::string kCut = "is cut short: its sections run past the end of the file";
    struct Case {
        std::string what, file, contents;
        bool make;           // write `contents` to `file` first
        // Empty where the wording is left open; the prefix, the single line and the status are
        // still checked.
        std::string message; // the end of the one line on standard error
    };
    const std::vector<Case> cases = {
        {"missing", shop_->file("no-such-file"), "", false,
         "cannot be opened: No such file or directory"},
        {"a directory", shop_->file("."), "", false, "is a directory"},
        {"empty", shop_->file("empty.o"), "", true, "is not an ELF file"},
        {"text", shop_->file("text.o"), "struct padded { char c; };\n", true, "is not an ELF file"},
        {"no debug information", shop_->file("plain.o"), "", false,
         "has no DWARF debug information (build it with -g)"},
        {"big-endian", shop_->file("big.o"), bigEndian, true,
         "is a big-endian file; the layouts are read as little-endian values"},
        {"type units in an object", shop_->file("tu.o"), "", false,
         "keeps its types in many .debug_types sections (-fdebug-types-section), which cannot "
         "be read from an object; use the linked file"},
        {"only the ELF header", shop_->file("cut64.o"), bytes.substr(0, 64), true, ""},
        {"cut in half", shop_->file("half.o"), bytes.substr(0, bytes.size() / 2), true, ""},
        {"the last byte cut", shop_->file("short.o"), bytes.substr(0, bytes.size() - 1), true, ""},
        {"a module cut in half", shop_->file("half.ko"),
         moduleBytes.substr(0, moduleBytes.size() / 2), true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.make)
            WriteFile(c.file, c.contents);
        const ShellRun r = shop_->Tool({c.file});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string head = "zelvon-layout: " + c.file + " ";
        // rfind from position 0 tests for a prefix. It is fatal because the next check would
        // accept empty output: find gives npos, and size() - 1 wraps round to the same value.
        ASSERT_EQ(r.err.rfind(head, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, head + c.message + "\n");
        }
    }
    const ShellRun usage = shop_->Tool({});
    // A wrong call gives 2, which sets it apart from the 1 for a file that can't be read.
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("usage: zelvon-layout FILE [TAG...]"), std::string::npos);
}

} // namespace
