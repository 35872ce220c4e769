// The bit-rate test of the terminal settings dialog.
#include "settings/terminal_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(ContainsIgnoreCase, MatchesAnyPieceOfTheHaystack) {
    struct Case {
        const char *needle, *haystack;
        int found;
    };
    const Case cases[] = {
        {"", "", 1},
        {"", "abc", 1},
        {"a", "", 0},
        {"abc", "abc", 1},
        {"ABC", "xabcx", 1},
        {"aBc", "xxABC", 1}, // at the last start position
        {"abcd", "abc", 0},  // longer than the haystack
        {"bd", "abcd", 0},
        {"9600", BIT_RATE_LIST, 1},
        {"19200", BIT_RATE_LIST, 1},
        {"38400", BIT_RATE_LIST, 1},
        {"115200", BIT_RATE_LIST, 1},
        {"96", BIT_RATE_LIST, 1},
        {"0", BIT_RATE_LIST, 1},
        {"4800 9600", BIT_RATE_LIST, 1},
        {"110", BIT_RATE_LIST, 0},
        {"230401", BIT_RATE_LIST, 0},
        {"1152000", BIT_RATE_LIST, 0},
        {"9600 ", "9600", 0},
        {"\\pipe\\dmpfmt", PORT_LIST, 1},
        {"\xE9", "\xC9", 0}, // only ASCII letters fold
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.needle << "\" in \"" << c.haystack << '"');
        EXPECT_EQ(ContainsIgnoreCase(c.needle, c.haystack), c.found);
    }
}

} // namespace
