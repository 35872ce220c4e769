// UTF-8 decoding on the well-formed sequences at their limits and on every kind of broken one,
// the cut-off end a read leaves, encoding every code point, and the Latin-1 conversions.
#include "core/utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

using K = Utf8Kind;

struct DecodeCase {
    std::string_view in;
    char32_t cp;
    uint8_t length;
    Utf8Kind kind;
};

const DecodeCase kDecodeCases[] = {
    {"A", 'A', 1, K::Char},
    {std::string_view("\0", 1), 0, 1, K::Char},
    {"\x7f", 0x7F, 1, K::Char},
    // The first and last code point of each length.
    {"\xc2\x80", 0x80, 2, K::Char},
    {"\xdf\xbf", 0x7FF, 2, K::Char},
    {"\xe0\xa0\x80", 0x800, 3, K::Char},
    {"\xef\xbf\xbf", 0xFFFF, 3, K::Char},
    {"\xf0\x90\x80\x80", 0x10000, 4, K::Char},
    {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, K::Char},
    // Around the surrogates.
    {"\xed\x9f\xbf", 0xD7FF, 3, K::Char},
    {"\xee\x80\x80", 0xE000, 3, K::Char},
    // Only the front sequence is read.
    {"\xc3\xa9xyz", 0xE9, 2, K::Char},
    // Overlong forms.
    {"\xc0\x80", 0xC0, 1, K::Invalid},
    {"\xc1\xbf", 0xC1, 1, K::Invalid},
    {"\xe0\x80\x80", 0xE0, 1, K::Invalid},
    {"\xe0\x9f\xbf", 0xE0, 1, K::Invalid},
    {"\xf0\x80\x80\x80", 0xF0, 1, K::Invalid},
    {"\xf0\x8f\xbf\xbf", 0xF0, 1, K::Invalid},
    // Surrogates, and beyond U+10FFFF.
    {"\xed\xa0\x80", 0xED, 1, K::Invalid},
    {"\xed\xbf\xbf", 0xED, 1, K::Invalid},
    {"\xf4\x90\x80\x80", 0xF4, 1, K::Invalid},
    {"\xf5\x80\x80\x80", 0xF5, 1, K::Invalid},
    {"\xff", 0xFF, 1, K::Invalid},
    // Stray continuation bytes.
    {"\x80", 0x80, 1, K::Invalid},
    {"\xbf\xbf", 0xBF, 1, K::Invalid},
    // A lead byte cut by a byte that cannot follow it.
    {"\xe4"
     "A",
     0xE4, 1, K::Invalid},
    {"\xe4\xb8"
     "A",
     0xE4, 1, K::Invalid},
    {"\xf0\x9f\x98"
     "A",
     0xF0, 1, K::Invalid},
    {"\xc3\xc3\xa9", 0xC3, 1, K::Invalid},
    // The text ends inside a sequence that can still come out well-formed.
    {"\xe4", 0xE4, 1, K::Incomplete},
    {"\xe4\xb8", 0xE4, 2, K::Incomplete},
    {"\xf0\x9f\x98", 0xF0, 3, K::Incomplete},
    {"\xf4\x8f", 0xF4, 2, K::Incomplete},
    // ... and one that cannot.
    {"\xe0\x80", 0xE0, 1, K::Invalid},
    {"\xed\xa0", 0xED, 1, K::Invalid},
    {"\xf4\x90", 0xF4, 1, K::Invalid},
};

TEST(Utf8, DecodesWellFormedSequencesAndReportsEachBrokenOneAtItsFirstByte) {
    for (const DecodeCase &c : kDecodeCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
        const Utf8Step step = DecodeUtf8(c.in);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.cp, c.cp);
        EXPECT_EQ(step.length, c.length);
    }
}

TEST(Utf8, FindsTheCharacterAReadCutOff) {
    const struct {
        std::string_view in;
        size_t tail;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"ab\xc3", 1},
        {"ab\xc3\xa9", 0},
        {"\xe4\xb8", 2},
        {"x\xe4\xb8\xad", 0},
        {"x\xf0\x9f\x98", 3},
        {"x\xf0\x9f\x98\x80", 0},
        // Broken already: no later byte can mend it.
        {"x\xe4"
         "a",
         0},
        {"x\xe0\x80", 0},
        {"x\xed\xa0", 0},
        {"x\x80", 0},
        {"x\xbf\xbf\xbf", 0},
        {"\xf5", 0},
        // A lead byte after a stray continuation begins a sequence of its own.
        {"\x80\xe4", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
        EXPECT_EQ(IncompleteUtf8Tail(c.in), c.tail);
    }
}

TEST(Utf8, EveryCodePointEncodesToWhatDecodesBackToIt) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        char buf[4];
        const size_t n = EncodeUtf8(cp, buf);
        const size_t expected = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        ASSERT_EQ(n, expected) << std::hex << uint32_t(cp);
        const Utf8Step step = DecodeUtf8(std::string_view(buf, n));
        ASSERT_EQ(step.kind, Utf8Kind::Char) << std::hex << uint32_t(cp);
        ASSERT_EQ(step.cp, cp);
        ASSERT_EQ(step.length, n);
    }
}

TEST(Utf8, WhatHasNoUtf8FormIsWrittenAsTheReplacementCharacter) {
    for (char32_t cp : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(~0u)}) {
        std::string s;
        AppendUtf8(s, cp);
        EXPECT_EQ(s, "\xef\xbf\xbd") << std::hex << uint32_t(cp);
    }
}

TEST(Utf8, Latin1TextGoesToUtf8AndBackWherePossible) {
    EXPECT_EQ(Latin1ToUtf8("caf\xe9 \xa0\xff"), "caf\xc3\xa9 \xc2\xa0\xc3\xbf");
    EXPECT_EQ(Latin1ToUtf8(""), "");
    const struct {
        std::string_view utf8, latin1;
        bool whole;
    } cases[] = {
        {"plain", "plain", true},
        {"caf\xc3\xa9 \xc3\xbf", "caf\xe9 \xff", true},
        {"\xc2\x80", "\x80", true},
        {"\xe4\xb8\xad!", "?!", false}, // beyond Latin-1
        {"a\xe9"
         "b",
         "a?b", false},                   // not UTF-8
        {"\xf0\x9f\x98\x80", "?", false}, // one character, one '?'
        {"x\xe4\xb8", "x??", false},      // a cut-off end, byte by byte
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
        std::string out;
        EXPECT_EQ(Utf8ToLatin1(c.utf8, &out), c.whole);
        EXPECT_EQ(out, c.latin1);
    }
}

// What the clipboard and the search get: the characters as they show.
TEST(Utf8, ShownTextKeepsTheCharactersAndReadsEveryOtherByteAsLatin1) {
    const struct {
        std::string_view line;
        TextEncoding encoding;
        std::string_view shown;
    } cases[] = {
        {"abc", TextEncoding::Utf8, "abc"},
        {"\xe4\xb8\xad\xc3\xa9", TextEncoding::Utf8, "\xe4\xb8\xad\xc3\xa9"},
        {"a\xe9"
         "b",
         TextEncoding::Utf8,
         "a\xc3\xa9"
         "b"},
        {"\xe4\xb8", TextEncoding::Utf8, "\xc3\xa4\xc2\xb8"},
        {"\xed\xa0\x80", TextEncoding::Utf8, "\xc3\xad\xc2\xa0\xc2\x80"},
        {"\xc3\xa9", TextEncoding::Latin1, "\xc3\x83\xc2\xa9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
        EXPECT_EQ(ShownUtf8(c.line, c.encoding), c.shown);
    }
}

} // namespace
