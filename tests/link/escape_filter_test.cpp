// The escape filter on a table of sequences, each fed whole, cut in two at every place and
// byte by byte, as reads may cut them; and through the receive thread into display and log.
#include "link/escape_filter.h"

#include "link_test_support.h"
#include "settings/preferences.h"

#include <string>
#include <string_view>
#include <vector>

using namespace linktest;
using namespace std::string_literals;

namespace {

struct Case {
    std::string_view in, out;
};

// ESC is \x1b, BEL \x07, ST ESC backslash.
const Case kCases[] = {
    {"plain text\n", "plain text\n"},
    // The busybox prompt asks where the cursor is.
    {"(initramfs) \x1b[6n", "(initramfs) "},
    // Colours and styles (SGR), with and without parameters.
    {"\x1b[1;31merror\x1b[0m: bad\n", "error: bad\n"},
    {"\x1b[mx\x1b[38;2;255;128;0my", "xy"},
    // Cursor movement, erases, private modes, an intermediate byte.
    {"a\x1b[2Kb\x1b[10;20Hc\x1b[?25ld\x1b[?2004he\x1b[1 qf", "abcdef"},
    // Window titles and links (OSC) up to BEL or ST.
    {"\x1b]0;user@host: ~\x07$ ", "$ "},
    {"\x1b]8;;http://x/\x1b\\link\x1b]8;;\x1b\\!", "link!"},
    // Device control and the other strings up to ST.
    {"<\x1bPq#0;2;0;0;0\x1b\\>", "<>"},
    {"<\x1b_app\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\>", "<>"},
    // Two-byte forms and character sets.
    {"\x1b"
     "7save\x1b"
     "8\x1b"
     "c\x1b"
     "M\x1b=\x1b>",
     "save"},
    {"\x1b(B\x1b)0\x1b#8\x1b%Gtext", "text"},
    // An ESC inside a sequence begins a new one; CAN and SUB cancel.
    {"\x1b[12\x1b[31mred", "red"},
    {"\x1b[12\x18ok\x1b]title\x1aok", "okok"},
    // A string ended by an ESC that is not ST: the ESC begins the next sequence.
    {"\x1b]0;t\x1b[1mbold", "bold"},
    // Broken input never swallows a line: the byte that cannot belong ends the sequence.
    {"\x1b[12\nnext\n", "\nnext\n"},
    {"\x1b]0;never ended\nnext\n", "\nnext\n"},
    {"\x1b\nline\n", "\nline\n"},
    {"\x1b(\nline\n", "\nline\n"},
    {"\x1b[1\tx", "\tx"},
    // Bytes above 0x7e are text (UTF-8), even right after an ESC.
    {"\x1b\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    // Other control characters stay as they are.
    {"a\bb\x07"
     "c\td\x7f",
     "a\bb\x07"
     "c\td\x7f"},
    {"", ""},
};

std::string Filter(const std::vector<std::string_view> &reads) {
    EscapeFilter f;
    std::string out;
    for (std::string_view r : reads) {
        std::vector<char> buf(r.begin(), r.end());
        size_t n = FilterEscapes(f, buf.data(), buf.size(), buf.data()); // in place
        out.append(buf.data(), n);
    }
    return out;
}

TEST(EscapeFilter, TakesOutEachSequenceWhereverTheReadsCutIt) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
        EXPECT_EQ(Filter({c.in}), c.out) << "whole";
        for (size_t cut = 0; cut <= c.in.size(); ++cut)
            EXPECT_EQ(Filter({c.in.substr(0, cut), c.in.substr(cut)}), c.out) << "cut at " << cut;
        std::vector<std::string_view> bytes;
        for (size_t i = 0; i < c.in.size(); ++i)
            bytes.push_back(c.in.substr(i, 1));
        EXPECT_EQ(Filter(bytes), c.out) << "byte by byte";
    }
}

// A sequence that never ends is given up after a bounded length; the text after it shows.
TEST(EscapeFilter, AnEndlessSequenceIsGivenUp) {
    const std::string csi = "\x1b[" + std::string(300, '1') + "after";
    const std::string shown = Filter({csi});
    EXPECT_EQ(shown.substr(shown.size() - 5), "after");
    EXPECT_LE(shown.size(), 300u) << "the first 256 bytes of it are dropped";
    const std::string osc = "\x1b]" + std::string(5000, 't') + "after";
    EXPECT_EQ(Filter({osc}).substr(Filter({osc}).size() - 5), "after");
}

// Through a real socket into the display and the log: the cursor query of a prompt, cut over
// two reads, leaves nothing of itself behind; the raw choice shows the bytes as received.
class EscapesOnTheLink : public LoggedSocketLink {};

TEST_F(EscapesOnTheLink, APromptsCursorQueryCutOverTwoReadsLeavesNoResidue) {
    Send("\x1b[1m(initramfs) \x1b[", 12);
    Send("6n\x1b[0mls\r\nbin\r\n", 19);
    EXPECT_EQ(shown(), "(initramfs) ls\nbin\n");
    LogClose();
    EXPECT_EQ(ReadFile(log), "(initramfs) ls\nbin\n");
}

TEST_F(EscapesOnTheLink, TheRawChoiceShowsThemAsReceived) {
    g_preferences.escapeSequences = ESCAPES_RAW;
    Send("(initramfs) \x1b[6n\r\n", 17);
    EXPECT_EQ(shown(), "(initramfs) \x1b[6n\n");
    LogClose();
    EXPECT_EQ(ReadFile(log), "(initramfs) \x1b[6n\n");
}

// The capture modes get the bytes as the debugger sent them.
TEST_F(EscapesOnTheLink, AMacroCapturesTheBytesAsSent) {
    g_link.captureMode = CAPTURE_MACRO;
    SendMacroRead("\x1b[31mred\x1b[0m\r\n");
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"\x1b[31mred\x1b[0m"}));
    EXPECT_EQ(shown(), "");
}

} // namespace
