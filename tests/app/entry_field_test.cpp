// The direct-mode translation of key messages into the bytes each one writes: a control byte,
// or a character's bytes in the encoding in force.
#include "app/entry_field.h"

#include "platform/ui/keys.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Feeds tables of key messages to DirectModeBytes and compares the bytes that come back. Rows that
// expect one byte or nothing go through check(), which turns the expected number into a string and
// runs the row in Latin-1 and, on request, again in UTF-8. Rows whose result depends on the
// encoding, or may be several bytes long, have a table and loop of their own, which also compares
// the refused flag. The rows share no state, so their order does not matter.
struct Case {
    const char *name;
    uint32_t flags;
    uint32_t vk;
    uint32_t ch;
    // An int keeps -1 apart from the byte values 0 to 255; 0xE9 stays 233 here, whereas a signed
    // char would make it negative.
    int byte; // -1: nothing is written
};

constexpr uint32_t CH = KF_CHAR, VK = KF_VIRTUALKEY, UP = KF_KEYUP, CTRL = KF_CTRL,
                   SHIFT = KF_SHIFT, ALT = KF_ALT;

// Also run in UTF-8, so an expected byte has to stay below 0x80, where both encodings agree.
constexpr Case kNamedKeys[] = {
    {"Enter (keypad)", VK | CH, VK_ENTER, '\r', 0x0D},
    {"Enter (main keyboard)", VK | CH, VK_NEWLINE, '\r', 0x0D},
    {"Enter without a character", VK, VK_NEWLINE, 0, 0x0D},
    {"Backspace", VK, VK_BACKSPACE, 0, 0x08},
    {"Tab", VK, VK_TAB, 0, 0x09},
    {"Esc", VK, VK_ESC, 0, 0x1B},
    {"Space is one byte although it is also a character", VK | CH, VK_SPACE, ' ', 0x20},
    {"Ctrl+Space is still the space key", VK | CH | CTRL, VK_SPACE, ' ', 0x20},
    {"Break", VK, VK_BREAK, 0, 0x03},
    {"Break with Ctrl, as the keyboard reports it", VK | CTRL, VK_BREAK, 0, 0x03},
    {"F5", VK, VK_F5, 0, -1},
    {"Shift+F12", VK | SHIFT, VK_F12, 0, -1},
    {"Up", VK, VK_UP, 0, -1},
    {"PgUp", VK, VK_PAGEUP, 0, -1},
    {"Insert", VK, VK_INSERT, 0, -1},
    {"Delete", VK, VK_DELETE, 0, -1},
    {"Pause", VK, VK_PAUSE, 0, -1},
    {"Ctrl+Left", VK | CTRL, VK_LEFT, 0, -1},
};

constexpr Case kCharacters[] = {
    {"x", CH, 0, 'x', 0x78},
    {"Shift+X", CH | SHIFT, 0, 'X', 0x58},
    {"digit", CH, 0, '7', 0x37},
    {"punctuation", CH, 0, '#', 0x23},
    {"latin-1 letter", CH, 0, 0xE9, 0xE9},
    {"a code beyond Latin-1 is refused, not its low byte", CH, 0, 0x1E9, -1},
    {"Alt+x", CH | ALT, 0, 'x', -1},
    {"Shift+Alt+x", CH | ALT | SHIFT, 0, 'X', -1},
    {"a code without the character flag", 0, 0, 'x', -1},
};

// An accepted letter becomes its low five bits: 'c' is 0x63 and 'C' is 0x43, and both give 0x03.
// The last rows catch a code cut to eight bits before the letter is looked up: 0x143 would turn
// into 'C' and 0x2773 into 's'.
constexpr Case kControlLetters[] = {
    {"Ctrl+A", CH | CTRL, 0, 'a', 0x01},
    {"Ctrl+C", CH | CTRL, 0, 'c', 0x03},
    {"Ctrl+D", CH | CTRL, 0, 'd', 0x04},
    {"Ctrl+G", CH | CTRL, 0, 'g', 0x07},
    {"Ctrl+H", CH | CTRL, 0, 'h', 0x08},
    {"Ctrl+I", CH | CTRL, 0, 'i', 0x09},
    {"Ctrl+J", CH | CTRL, 0, 'j', 0x0A},
    {"Ctrl+M", CH | CTRL, 0, 'm', 0x0D},
    {"Ctrl+Q", CH | CTRL, 0, 'q', 0x11},
    {"Ctrl+S", CH | CTRL, 0, 's', 0x13},
    {"Ctrl+Z", CH | CTRL, 0, 'z', 0x1A},
    {"Ctrl+Shift+C (upper case)", CH | CTRL | SHIFT, 0, 'C', 0x03},
    {"Ctrl+C without the character flag", CTRL, 0, 'c', 0x03},
    {"Ctrl and Alt: Ctrl decides", CH | CTRL | ALT, 0, 'c', 0x03},
    {"Ctrl+X", CH | CTRL, 0, 'x', -1},
    {"Ctrl+B", CH | CTRL, 0, 'b', -1},
    {"Ctrl+E", CH | CTRL, 0, 'e', -1},
    {"Ctrl+1", CH | CTRL, 0, '1', -1},
    {"Ctrl+@ (the character 0x40)", CH | CTRL, 0, '@', -1},
    {"Ctrl with no character", CTRL, 0, 0, -1},
    {"Ctrl with a code whose low byte is 0", CH | CTRL, 0, 0x100, -1},
    {"Ctrl with a code whose low byte is C", CH | CTRL, 0, 0x143, -1},
    {"Ctrl with a code whose low byte is s", CH | CTRL, 0, 0x2773, -1},
};

// Each row is a press that writes a byte in the tables above with UP added, so an empty result can
// only come from the release flag.
constexpr Case kReleases[] = {
    {"x released", CH | UP, 0, 'x', -1},
    {"Enter released", VK | CH | UP, VK_NEWLINE, '\r', -1},
    {"Space released", VK | CH | UP, VK_SPACE, ' ', -1},
    {"Ctrl+C released", CH | CTRL | UP, 0, 'c', -1},
    {"Break released", VK | UP, VK_BREAK, 0, -1},
};

// Built from the count, not up to a terminator, so a zero byte in the output would show up as a
// difference.
std::string written(const DirectBytes &out) {
    return std::string(reinterpret_cast<const char *>(out.bytes), out.count);
}

// In Latin-1 every key writes one byte or nothing; the keys without a character write the same
// in UTF-8.
template <size_t N> void check(const Case (&cases)[N], bool alsoUtf8) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string stands for -1. The refused flag is not looked at in this function, so a
        // row here cannot tell a refused character from an ignored key.
        const std::string expect = c.byte < 0 ? "" : std::string(1, char(c.byte));
        const DirectBytes latin1 =
            DirectModeBytes(c.flags, MakeKeyCode(c.vk, c.ch), TextEncoding::Latin1);
        EXPECT_EQ(written(latin1), expect);
        if (alsoUtf8) {
            EXPECT_EQ(
                written(DirectModeBytes(c.flags, MakeKeyCode(c.vk, c.ch), TextEncoding::Utf8)),
                expect);
        }
    }
}

TEST(DirectModeBytes, NamedKeysWriteTheirControlByteOrNothing) {
    check(kNamedKeys, true);
}
TEST(DirectModeBytes, PlainCharactersWriteTheirLatin1Byte) {
    // No UTF-8 pass: 0xE9 would come out there as the two bytes C3 A9, which a single expected
    // byte cannot describe.
    check(kCharacters, false);
}
TEST(DirectModeBytes, OnlyTheDebuggersControlLettersPassWithCtrl) {
    check(kControlLetters, true);
}
TEST(DirectModeBytes, ReleasesWriteNothing) {
    check(kReleases, true);
}

struct CharCase {
    const char *name;
    uint32_t flags, ch;
    TextEncoding encoding;
    const char *bytes;
    // Tells apart two kinds of empty output: a character the encoding cannot hold (true) and a
    // message that was not to write anything (false).
    bool refused;
};

// 0x2713 in Latin-1 appears three times: pressed plainly it is refused, but with Alt or on release
// it is merely ignored. For UTF-8, 0xFC splits into its top two bits and low six, giving C3 BC.
const CharCase kEncodedCharacters[] = {
    {"ASCII in UTF-8", CH, 'x', TextEncoding::Utf8, "x", false},
    {"a Latin-1 letter in UTF-8 is two bytes", CH, 0xFC, TextEncoding::Utf8, "\xc3\xbc", false},
    {"the same in Latin-1 is its byte", CH, 0xFC, TextEncoding::Latin1, "\xfc", false},
    {"a check mark in UTF-8", CH | SHIFT, 0x2713, TextEncoding::Utf8, "\xe2\x9c\x93", false},
    {"a check mark in Latin-1 has no byte", CH, 0x2713, TextEncoding::Latin1, "", true},
    {"a wide character", CH, 0x6F22, TextEncoding::Utf8, "\xe6\xbc\xa2", false},
    {"beyond the first plane", CH, 0x1F600, TextEncoding::Utf8, "\xf0\x9f\x98\x80", false},
    {"the euro sign in Latin-1", CH, 0x20AC, TextEncoding::Latin1, "", true},
    {"Alt with a character beyond Latin-1", CH | ALT, 0x2713, TextEncoding::Latin1, "", false},
    {"released", CH | UP, 0x2713, TextEncoding::Latin1, "", false},
};

TEST(DirectModeBytes, CharactersGoInTheEncodingInForce) {
    for (const CharCase &c : kEncodedCharacters) {
        SCOPED_TRACE(c.name);
        const DirectBytes out = DirectModeBytes(c.flags, MakeKeyCode(VK_NONE, c.ch), c.encoding);
        // The expected text ends at its first zero byte, so a row in this table cannot ask for a
        // 0x00.
        EXPECT_EQ(written(out), c.bytes);
        EXPECT_EQ(out.refused, c.refused);
    }
}

} // namespace
