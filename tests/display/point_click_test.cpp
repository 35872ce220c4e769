// Finding the word under a point-and-click column.
#include "display/point_click.h"

#include "display/display_data.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr char kDelimiters[32] = " ()[]{}=:.,'\"+-*#";

struct WordCase {
    const char *line;
    size_t column;
    const char *word; // null: the click finds nothing
};

constexpr WordCase kWordCases[] = {
    {"dd ebx\n", 0, "dd"},
    {"dd ebx\n", 1, "dd"},
    {"dd ebx\n", 2, "ebx"}, // a blank picks the word that follows
    {"dd ebx\n", 4, "ebx"},
    {"dd ebx\n", 6, "ebx"}, // on the line feed
    {"dd ebx\n", 7, nullptr},
    {"dd ebx", 6, nullptr},
    {"foo(bar)\n", 4, "bar"},
    {"foo(bar)\n", 3, "bar"},
    {"foo(bar)\n", 7, ""}, // the word after ')' is empty
    {"foo(bar)\n", 1, "foo"},
    {"  eax=0001  ebx=ff\n", 6, "0001"},
    {"  eax=0001  ebx=ff\n", 0, "eax"},
    {"x\tab cd\n", 2, "x\tab"}, // tabs are no delimiters
    {"", 0, nullptr},
};

TEST(PointClick, WordUnderTheColumn) {
    for (const WordCase &c : kWordCases) {
        SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.column));
        char word[kWorkBufferSize] = "unchanged";
        bool found = WordAt(c.line, c.column, kDelimiters, sizeof kDelimiters, word, sizeof word);
        EXPECT_EQ(found, c.word != nullptr);
        if (c.word) {
            EXPECT_STREQ(word, c.word);
        }
    }
}

// Only the first 399 characters are looked at; nothing is read or written past them.
TEST(PointClick, LongLinesUseTheFirst399Characters) {
    std::string line(1000, 'a');
    line[390] = ' ';
    char word[kWorkBufferSize] = {};
    EXPECT_TRUE(WordAt(line.c_str(), 395, kDelimiters, sizeof kDelimiters, word, sizeof word));
    EXPECT_EQ(std::string(word), std::string(8, 'a')) << "cut at the working buffer";
    EXPECT_FALSE(WordAt(line.c_str(), 399, kDelimiters, sizeof kDelimiters, word, sizeof word));
    EXPECT_FALSE(WordAt(line.c_str(), 900, kDelimiters, sizeof kDelimiters, word, sizeof word));
}

TEST(PointClick, DelimitersWithoutTerminatingZero) {
    char full[32];
    std::memset(full, '-', sizeof full); // 32 delimiters, no zero after them
    char word[16] = {};
    EXPECT_TRUE(WordAt("ab-cd\n", 4, full, sizeof full, word, sizeof word));
    EXPECT_STREQ(word, "cd");
}

TEST(PointClick, ASmallWordBufferIsNotOverrun) {
    char word[4] = {};
    EXPECT_TRUE(WordAt("abcdefgh\n", 2, kDelimiters, sizeof kDelimiters, word, sizeof word));
    EXPECT_STREQ(word, "abc");
}

} // namespace
