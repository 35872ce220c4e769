// Character widths on characters of each class the display meets, and the table the search
// stands on (tests/CMakeLists.txt also checks it against the Unicode data files).
#include "core/char_width.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CharWidth, GivesEachClassOfCharacterItsCells) {
    const struct {
        char32_t cp;
        int width;
        const char *what;
    } cases[] = {
        {'A', 1, "ASCII"},
        {0x07, 1, "a control (the cells decide how it shows)"},
        {0xE9, 1, "Latin-1"},
        {0xAD, 1, "the soft hyphen, a format character not listed as zero-width"},
        {0x0300, 0, "a combining grave accent"},
        {0x036F, 0, "the last combining diacritical mark"},
        {0x0370, 1, "Greek, after the marks"},
        {0x0483, 0, "a Cyrillic combining titlo"},
        {0x0488, 0, "an enclosing mark (Me)"},
        {0x20DD, 0, "the combining enclosing circle (Me)"},
        {0x0E31, 0, "a Thai vowel sign (Mn)"},
        {0x0903, 1, "a spacing mark (Mc) takes its cell"},
        {0x200B, 0, "zero width space"},
        {0x200D, 0, "zero width joiner"},
        {0x200F, 0, "right-to-left mark"},
        {0x2010, 1, "a hyphen, after them"},
        {0x2028, 0, "line separator"},
        {0x202E, 0, "right-to-left override"},
        {0x2060, 0, "word joiner"},
        {0x2064, 0, "invisible plus"},
        {0x2065, 1, "unassigned, after them"},
        {0xFEFF, 0, "the byte order mark"},
        {0xFE00, 0, "variation selector 1"},
        {0xFE0F, 0, "variation selector 16"},
        {0xE0100, 0, "variation selector 17"},
        {0xE01EF, 0, "variation selector 256"},
        {0x1100, 2, "a Hangul leading consonant"},
        {0x3000, 2, "the ideographic space (Fullwidth)"},
        {0x3042, 2, "Hiragana"},
        {0x302A, 0, "an ideographic tone mark: wide, but a mark"},
        {0x3099, 0, "the combining kana voiced mark: wide, but a mark"},
        {0x4E2D, 2, "a CJK ideograph"},
        {0x9FFF, 2, "the end of the CJK block (by default wide)"},
        {0xAC00, 2, "a Hangul syllable"},
        {0xFF01, 2, "a fullwidth exclamation mark"},
        {0xFF61, 1, "a halfwidth katakana stop"},
        {0x1F600, 2, "an emoji in its own presentation"},
        {0x1F1E6, 1, "a regional indicator"},
        {0x20000, 2, "plane 2"},
        {0x2FFFD, 2, "the end of plane 2"},
        {0x30000, 2, "plane 3"},
        {0x3FFFE, 1, "past plane 3's wide range"},
        {0xE0001, 1, "a language tag"},
        {0x10FFFF, 1, "the last code point"},
        {0x110000, 1, "beyond Unicode"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CharWidth(c.cp), c.width) << c.what << std::hex << " U+" << uint32_t(c.cp);
}

// The binary search finds a range only in a table that is sorted and does not overlap; a
// table that lists width 1 or joins ranges of one width badly wastes its entries.
TEST(CharWidth, TheTableIsSortedDisjointAndListsOnlyWidthsZeroAndTwo) {
    const auto table = CharWidthRanges();
    ASSERT_GT(table.size(), 100u);
    EXPECT_EQ(std::string(CharWidthUnicodeVersion()).substr(0, 3), "15.");
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        const char32_t first = table[i].first, last = table[i].last;
        const int width = int(table[i].width);
        EXPECT_LE(first, last);
        EXPECT_TRUE(width == 0 || width == 2);
        if (i > 0) {
            const char32_t lastBefore = table[i - 1].last;
            EXPECT_GT(first, lastBefore);
            EXPECT_FALSE(first == lastBefore + 1 && width == int(table[i - 1].width));
        }
        // Both ends of every range, and just outside it, are found.
        EXPECT_EQ(CharWidth(first), width);
        EXPECT_EQ(CharWidth(last), width);
        if (i + 1 == table.size() || table[i + 1].first > last + 1) {
            EXPECT_EQ(CharWidth(last + 1), 1);
        }
    }
}

// CharWidth answers some code points without the search; every code point's answer is the
// table's.
TEST(CharWidth, EveryCodePointHasTheTablesWidth) {
    const auto table = CharWidthRanges();
    size_t next = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        while (next < table.size() && table[next].last < cp)
            ++next;
        const int expected =
            next < table.size() && table[next].first <= cp ? int(table[next].width) : 1;
        ASSERT_EQ(CharWidth(cp), expected) << std::hex << "U+" << uint32_t(cp);
    }
}

} // namespace
