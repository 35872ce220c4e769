// The direct-mode translation of key messages into the single byte each one writes.
#include "app/entry_field.h"

#include "platform/ui/keys.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    uint32_t flags;
    uint32_t vk;
    uint32_t ch;
    int byte; // -1: nothing is written
};

constexpr uint32_t CH = KF_CHAR, VK = KF_VIRTUALKEY, UP = KF_KEYUP, CTRL = KF_CTRL,
                   SHIFT = KF_SHIFT, ALT = KF_ALT;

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
    {"only the low byte of a wide code", CH, 0, 0x1E9, 0xE9},
    {"Alt+x", CH | ALT, 0, 'x', -1},
    {"Shift+Alt+x", CH | ALT | SHIFT, 0, 'X', -1},
    {"a code without the character flag", 0, 0, 'x', -1},
};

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
};

constexpr Case kReleases[] = {
    {"x released", CH | UP, 0, 'x', -1},
    {"Enter released", VK | CH | UP, VK_NEWLINE, '\r', -1},
    {"Space released", VK | CH | UP, VK_SPACE, ' ', -1},
    {"Ctrl+C released", CH | CTRL | UP, 0, 'c', -1},
    {"Break released", VK | UP, VK_BREAK, 0, -1},
};

template <size_t N> void check(const Case (&cases)[N]) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DirectModeByte(c.flags, MakeKeyCode(c.vk, c.ch)), c.byte);
    }
}

TEST(DirectModeByte, NamedKeysWriteTheirControlByteOrNothing) {
    check(kNamedKeys);
}
TEST(DirectModeByte, PlainCharactersWriteTheirLowByte) {
    check(kCharacters);
}
TEST(DirectModeByte, OnlyTheDebuggersControlLettersPassWithCtrl) {
    check(kControlLetters);
}
TEST(DirectModeByte, ReleasesWriteNothing) {
    check(kReleases);
}

} // namespace
