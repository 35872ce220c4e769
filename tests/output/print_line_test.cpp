// A printed line's runs of characters on the page's grid.
#include "output/print_line.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// How a failed case shows a run.
void PrintTo(const PrintedRun &r, std::ostream *os) {
    *os << r.column << ":\"" << r.text << "\"";
}

namespace {

// One row of the table; SCOPED_TRACE prints its name when the row fails.
struct Case {
    const char *name;
    std::string line;
    CellOptions options;
    std::vector<PrintedRun> runs;
};

constexpr CellOptions kUtf8{TextEncoding::Utf8}, kLatin1{TextEncoding::Latin1};

// Expected columns count display cells, not bytes. In UTF-8, neighbouring ASCII characters share a
// run and another character starts its own: "Gr" fills columns 0 and 1, the next two letters take
// 2 and 3, "e " takes 4 and 5, the sign 6, so " ok" begins at 7. A wide character moves the
// following run on by two; a combining mark adds no column and stays with its letter.
const Case kCases[] = {
    {"ASCII is one run", "line 00042", kUtf8, {{0, "line 00042"}}},
    {"nothing to print", "", kUtf8, {}},
    {"each other character on its column",
     "Gr\u00fc\u00dfe \u2713 ok",
     kUtf8,
     {{0, "Gr"}, {2, "\u00fc"}, {3, "\u00df"}, {4, "e "}, {6, "\u2713"}, {7, " ok"}}},
    {"a wide character takes two columns",
     "\u6f22\u5b57 x",
     kUtf8,
     {{0, "\u6f22"}, {2, "\u5b57"}, {4, " x"}}},
    {"marks go with their letter",
     "e\u0301t\u00e9",
     kUtf8,
     {{0, "e\u0301"}, {1, "t"}, {2, "\u00e9"}}},
    {"a byte that is no part of a character is its Latin-1 letter",
     "caf\xe9!",
     kUtf8,
     {{0, "caf"}, {3, "\u00e9"}, {4, "!"}}},
    {"a tab stays in its run", "a\tb", kUtf8, {{0, "a\tb"}}},
    {"raw mode: a control in caret form",
     "a\x07"
     "b",
     CellOptions{TextEncoding::Utf8, true},
     {{0, "a"}, {1, "^G"}, {3, "b"}}},
    {"Latin-1: every byte its letter, in one run",
     "Gr\xfc\xdf"
     "e \xb5s",
     kLatin1,
     {{0, "Gr\u00fc\u00dfe \u00b5s"}}},
    {"Latin-1: UTF-8 bytes are letters too", "\u2713", kLatin1, {{0, "\u00e2\u009c\u0093"}}},
};

TEST(PrintLine, RunsOfCharactersOnTheirColumns) {
    for (const Case &c : kCases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintedRuns(c.line, c.options), c.runs);
    }
}

} // namespace
