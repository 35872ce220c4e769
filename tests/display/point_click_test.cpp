// Finding the word under a point-and-click column.
#include "display/point_click.h"

#include "display/display_data.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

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

// Read as characters, a line of ASCII gives the word the byte rules give, in either encoding.
TEST(PointClick, CharactersOfAnAsciiLineGiveTheSameWord) {
    for (const WordCase &c : kWordCases) {
        for (TextEncoding e : {TextEncoding::Latin1, TextEncoding::Utf8}) {
            SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.column));
            std::u32string word = U"unchanged";
            const bool found = WordCharsAt(c.line, c.column, CellOptions{e}, kDelimiters, &word);
            EXPECT_EQ(found, c.word != nullptr);
            if (c.word) {
                EXPECT_EQ(word, std::u32string(c.word, c.word + std::strlen(c.word)));
            }
        }
    }
}

struct CharWordCase {
    const char *name;
    std::string_view line;
    uint32_t column; // as the display shows the line's cells
    std::u32string word;
    std::string_view delimiters = kDelimiters;
};

const CharWordCase kCharWordCases[] = {
    {"on a two-byte character", "Gr\u00fc\u00dfe welt\n", 2, U"Gr\u00fc\u00dfe"},
    {"after two-byte characters", "\u00fc\u00fc x\u00fcy\n", 4, U"x\u00fcy"},
    {"the second column of a wide character", "\u6f22\u5b57(x)\n", 3, U"\u6f22\u5b57"},
    {"a word after wide characters", "\u6f22\u5b57(x)\n", 5, U"x"},
    {"a blank after a wide character picks the next word", "\u6f22 \u5b57\n", 2, U"\u5b57"},
    {"marks stay on their letters", "e\u0301t\u00e9 ok\n", 1, U"e\u0301t\u00e9"},
    {"a byte that is no part of a character is its Latin-1 one", "caf\xe9 x\n", 3, U"caf\u00e9"},
    {"a letter beyond ASCII is no delimiter", "\u00e0-\u00e9\u00ee\n", 2, U"\u00e9\u00ee"},
    {"a sign beyond ASCII belongs to the word too", "\u2713 done\n", 0, U"\u2713"},
    {"a delimiter beyond ASCII, given in UTF-8", "a\u00b7b c\n", 2, U"b", " \u00b7"},
    {"a four-byte character", "x\U0001f600y z\n", 1, U"x\U0001f600y"},
    {"right of the text", "\u00fc\n", 2, U""},
};

TEST(PointClick, WordOfCharactersUnderTheColumn) {
    const CellOptions utf8{TextEncoding::Utf8};
    for (const CharWordCase &c : kCharWordCases) {
        SCOPED_TRACE(c.name);
        std::u32string word;
        const size_t at = ColumnToByte(c.line, utf8, c.column);
        const bool found = WordCharsAt(c.line, at, utf8, c.delimiters, &word);
        EXPECT_EQ(found, !c.word.empty());
        EXPECT_EQ(word, c.word);
    }
}

// Each byte is a character in Latin-1: the bytes of a UTF-8 character are two words' worth of
// Latin-1 letters, as they show.
TEST(PointClick, Latin1ReadsEveryByteAsItsCharacter) {
    std::u32string word;
    ASSERT_TRUE(WordCharsAt("Gr\xc3\xbc\xc3\x9f x\n", 3, CellOptions{TextEncoding::Latin1},
                            kDelimiters, &word));
    EXPECT_EQ(word, U"Gr\u00c3\u00bc\u00c3\u009f");
}

// A wrapped line shows all of itself, so a click anywhere on it finds its word; a word longer
// than the working buffer keeps its first 399 characters.
TEST(PointClick, CharactersAnywhereInALongLine) {
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += "\u00fc ";
    line += std::string(500, 'a') + "\n";
    const CellOptions utf8{TextEncoding::Utf8};
    std::u32string word;
    ASSERT_TRUE(WordCharsAt(line, ColumnToByte(line, utf8, 450), utf8, kDelimiters, &word));
    EXPECT_EQ(word, U"\u00fc");
    ASSERT_TRUE(WordCharsAt(line, ColumnToByte(line, utf8, 700), utf8, kDelimiters, &word));
    EXPECT_EQ(word, std::u32string(kWorkBufferSize - 1, U'a'));
}

} // namespace
