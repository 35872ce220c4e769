// SGR parameters in every form terminals accept, from a plain and from a styled attribute, and
// malformed ones that must change nothing but themselves.
#include "core/sgr.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

TextAttr Fg(uint32_t kind, uint32_t value, TextAttr a = {}) {
    a.fgKind = kind, a.fg = value;
    return a;
}
TextAttr Bg(uint32_t kind, uint32_t value, TextAttr a = {}) {
    a.bgKind = kind, a.bg = value;
    return a;
}
TextAttr Flags(uint32_t flags, TextAttr a = {}) {
    a.flags = flags;
    return a;
}
constexpr uint32_t P = COLOR_KIND_PALETTE, R = COLOR_KIND_RGB;

std::string Describe(TextAttr a) {
    return "fg " + std::to_string(a.fgKind) + ":" + std::to_string(a.fg) + " bg " +
           std::to_string(a.bgKind) + ":" + std::to_string(a.bg) + " flags " +
           std::to_string(a.flags);
}

// Everything set, for the resets to take off.
const TextAttr kStyled = Flags(ATTR_ALL, Fg(P, 3, Bg(R, 0x102030)));

struct Case {
    std::string_view params;
    TextAttr from, to;
};

const Case kCases[] = {
    // Resets: 0, an empty parameter list, an empty parameter.
    {"0", kStyled, {}},
    {"", kStyled, {}},
    {"1;", Flags(ATTR_ITALIC), {}},
    {";1", Flags(ATTR_ITALIC), Flags(ATTR_BOLD)},
    {"00", kStyled, {}},
    // Styles and their resets.
    {"1", {}, Flags(ATTR_BOLD)},
    {"2", {}, Flags(ATTR_DIM)},
    {"3", {}, Flags(ATTR_ITALIC)},
    {"4", {}, Flags(ATTR_UNDERLINE)},
    {"21", {}, Flags(ATTR_UNDERLINE)},
    {"7", {}, Flags(ATTR_REVERSE)},
    {"1;2;3;4;7", {}, Flags(ATTR_ALL)},
    {"22", kStyled, Flags(ATTR_ITALIC | ATTR_UNDERLINE | ATTR_REVERSE, Fg(P, 3, Bg(R, 0x102030)))},
    {"23", Flags(ATTR_ITALIC | ATTR_BOLD), Flags(ATTR_BOLD)},
    {"24", Flags(ATTR_UNDERLINE | ATTR_BOLD), Flags(ATTR_BOLD)},
    {"27", Flags(ATTR_REVERSE | ATTR_BOLD), Flags(ATTR_BOLD)},
    {"4:0", Flags(ATTR_UNDERLINE), {}},
    {"4:3", {}, Flags(ATTR_UNDERLINE)},
    // The 16 colours.
    {"30", {}, Fg(P, 0)},
    {"37", {}, Fg(P, 7)},
    {"90", {}, Fg(P, 8)},
    {"97", {}, Fg(P, 15)},
    {"40", {}, Bg(P, 0)},
    {"47", {}, Bg(P, 7)},
    {"100", {}, Bg(P, 8)},
    {"107", {}, Bg(P, 15)},
    {"39", kStyled, Flags(ATTR_ALL, Bg(R, 0x102030))},
    {"49", kStyled, Flags(ATTR_ALL, Fg(P, 3))},
    {"1;31;44", {}, Flags(ATTR_BOLD, Fg(P, 1, Bg(P, 4)))},
    // 256 colours and 24-bit colours, semicolon and colon forms.
    {"38;5;196", {}, Fg(P, 196)},
    {"48;5;0", {}, Bg(P, 0)},
    {"38:5:17", {}, Fg(P, 17)},
    {"38;2;255;128;0", {}, Fg(R, 0xFF8000)},
    {"48;2;1;2;3", {}, Bg(R, 0x010203)},
    {"38:2::255:128:0", {}, Fg(R, 0xFF8000)},
    {"38:2:0:255:128:0", {}, Fg(R, 0xFF8000)},
    {"38:2:255:128:0", {}, Fg(R, 0xFF8000)},
    {"48:2::10:20:30", {}, Bg(R, 0x0A141E)},
    {"1;38;5;82;48;2;0;0;95;4", {}, Flags(ATTR_BOLD | ATTR_UNDERLINE, Fg(P, 82, Bg(R, 0x00005F)))},
    // Malformed values change nothing, and the rest still applies.
    {"38;5;256;1", {}, Flags(ATTR_BOLD)},
    {"38;2;1;2;300;1", {}, Flags(ATTR_BOLD)},
    {"38;5", Fg(P, 4), Fg(P, 4)},
    {"38;2;1;2", Fg(P, 4), Fg(P, 4)},
    {"38", Fg(P, 4), Fg(P, 4)},
    {"38;9;1", {}, Flags(ATTR_BOLD)},
    {"38:5:300;1", {}, Flags(ATTR_BOLD)},
    {"38:5;1", {}, Flags(ATTR_BOLD)},
    {"38:2:1:2;1", {}, Flags(ATTR_BOLD)},
    {"38;5:1;3", {}, Flags(ATTR_ITALIC)},
    {"38:2:1:2:3:4:5;1", {}, Flags(ATTR_BOLD)},
    {"1:5;3", {}, Flags(ATTR_ITALIC)},
    {"4:9", {}, {}},
    {"999999999999999999;1", {}, Flags(ATTR_BOLD)},
    {"38;5;99999999999", {}, {}},
    {"5;6;8;9;10;53;73", {}, {}},
    // The underline colour goes with its values: they are no styles of their own.
    {"58;5;1;3", {}, Flags(ATTR_ITALIC)},
    {"58;2;1;2;4", {}, {}},
    {"58:2::1:2:3;1", {}, Flags(ATTR_BOLD)},
    // Another sequence ending in m: a private marker or an intermediate byte.
    {">4;2", {}, {}},
    {"?1", {}, {}},
    {"1 ", {}, {}},
    {"1$", {}, {}},
};

TEST(Sgr, AppliesEachFormAndIgnoresWhatItCannotRead) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.params)));
        TextAttr a = c.from;
        ApplySgr(a, c.params);
        EXPECT_EQ(Describe(a), Describe(c.to));
        EXPECT_TRUE(AttrValid(a));
    }
}

// The parser reads only its input: each view into the longer buffer ends where it says, and
// what follows in the buffer would change the outcome if it were read.
TEST(Sgr, NeverReadsPastItsParameters) {
    const std::string buffer = "38;5;19;1";
    const TextAttr expected[] = {
        {},                          // "": the reset
        Flags(ATTR_ITALIC),          // "3"
        {},                          // "38": cut short
        {},                          // "38;": no kind
        {},                          // "38;5": no value
        Fg(P, 0),                    // "38;5;": an empty value is 0
        Fg(P, 1),                    // "38;5;1"
        Fg(P, 19),                   // "38;5;19"
        {},                          // "38;5;19;": an empty last parameter resets
        Flags(ATTR_BOLD, Fg(P, 19)), // the whole buffer
    };
    for (size_t n = 0; n <= buffer.size(); ++n) {
        TextAttr a;
        ApplySgr(a, std::string_view(buffer.data(), n));
        EXPECT_EQ(Describe(a), Describe(expected[n])) << buffer.substr(0, n);
    }
}

} // namespace
