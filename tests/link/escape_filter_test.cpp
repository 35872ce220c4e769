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

// A case's input for a failure's trace, cut short.
std::string Printed(std::string_view s) {
    std::string out = testing::PrintToString(std::string(s.substr(0, 60)));
    return s.size() > 60 ? out + "...(" + std::to_string(s.size()) + " bytes)" : out;
}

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

// A CSI that never ends is given up after a bounded length; the text after it shows.
TEST(EscapeFilter, AnEndlessSequenceIsGivenUp) {
    const std::string csi = "\x1b[" + std::string(300, '1') + "after";
    const std::string shown = Filter({csi});
    EXPECT_EQ(shown.substr(shown.size() - 5), "after");
    EXPECT_LE(shown.size(), 300u) << "the first 256 bytes of it are dropped";
}

// A string sequence shows nothing of itself however long it runs: it ends at its terminator,
// or at the end of its line, whose line feed stays.
TEST(EscapeFilter, AStringOfAnyLengthIsDroppedToItsEndOrItsLine) {
    const std::string x(5000, 'x');
    const struct {
        std::string in, out;
    } cases[] = {
        {"hotel before\x1b]" + x + "\nafter\n", "hotel before\nafter\n"},
        {"\x1b]" + x + "\x07" + "after", "after"},
        {"\x1b]" + x + "\x1b\\after", "after"},
        {"\x1bP" + x + "\x1b\\after", "after"},
        {"\x1b_" + x + x + x + "\nafter", "\nafter"},
        {"a\x1bX" + x, "a"},
        // Bytes of any value inside, UTF-8 too, go with it.
        {"\x1b]0;\xc3\xa9\x9b[31m" + x + "\x07ok", "ok"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Printed(c.in));
        EXPECT_EQ(Filter({c.in}), c.out) << "whole";
        for (size_t cut : {size_t(1), size_t(2), size_t(3), size_t(4095), size_t(4096),
                           size_t(4097), size_t(5001), size_t(5002), c.in.size() - 1}) {
            if (cut >= c.in.size())
                continue;
            const std::string_view in(c.in);
            EXPECT_EQ(Filter({in.substr(0, cut), in.substr(cut)}), c.out) << "cut at " << cut;
        }
        std::vector<std::string_view> reads;
        for (size_t i = 0; i < c.in.size(); i += 512)
            reads.push_back(std::string_view(c.in).substr(i, 512));
        EXPECT_EQ(Filter(reads), c.out) << "in reads of 512 bytes";
    }
}

// UTF-8 around and between sequences comes through whole; its continuation bytes 0x80 to 0x9F
// are no C1 controls (0x9B would be a one-byte CSI).
TEST(EscapeFilter, Utf8TextComesThroughWhole) {
    const Case cases[] = {
        {"\xc4\x9b[31m \xc2\x9b"
         "1m",
         "\xc4\x9b[31m \xc2\x9b"
         "1m"},
        {"\xc3\xa9\x1b[1m\xe4\xb8\xad\x1b[0m\xf0\x9f\x98\x80",
         "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
        {"\x1b[31\xe4\xb8\xad", "\xe4\xb8\xad"},
        {"\x1b(\xe4\xb8\xad", "\xe4\xb8\xad"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Printed(c.in));
        for (size_t cut = 0; cut <= c.in.size(); ++cut)
            EXPECT_EQ(Filter({c.in.substr(0, cut), c.in.substr(cut)}), c.out) << "cut at " << cut;
    }
}

// Colour mode: the same text as remove mode, and beside it where each SGR sequence changed
// the attribute, as offsets of the whole output however the reads cut the input.
struct Coloured {
    std::string text;
    std::vector<std::pair<size_t, std::string>> changes; // offset, the attribute described
    bool operator==(const Coloured &) const = default;
};

std::string Describe(TextAttr a) {
    std::string s;
    if (a.fgKind)
        s += "fg" + std::to_string(a.fgKind) + ":" + std::to_string(a.fg) + " ";
    if (a.bgKind)
        s += "bg" + std::to_string(a.bgKind) + ":" + std::to_string(a.bg) + " ";
    if (a.flags)
        s += "flags" + std::to_string(a.flags);
    return s.empty() ? "plain" : s;
}

void PrintTo(const Coloured &c, std::ostream *o) {
    *o << '"' << Printed(c.text) << '"';
    for (const auto &[at, what] : c.changes)
        *o << " @" << at << " " << what;
}

Coloured FilterColours(const std::vector<std::string_view> &reads) {
    EscapeFilter f;
    Coloured out;
    TextAttr last;
    for (std::string_view r : reads) {
        std::vector<char> buf(r.begin(), r.end());
        std::vector<AttrChange> changes;
        EXPECT_EQ(f.attr, last) << "the attribute at a read's start is the last one reported";
        const size_t n = FilterEscapes(f, buf.data(), buf.size(), buf.data(), &changes);
        for (const AttrChange &c : changes) {
            EXPECT_LE(c.offset, n);
            EXPECT_TRUE(AttrValid(c.attr));
            const size_t at = out.text.size() + c.offset;
            // Changes that meet at one place of the output (a read ending between two
            // sequences) count as the last of them; one back to the attribute before is none.
            if (!out.changes.empty() && out.changes.back().first == at)
                out.changes.pop_back();
            const std::string before =
                out.changes.empty() ? Describe(TextAttr{}) : out.changes.back().second;
            if (Describe(c.attr) != before)
                out.changes.emplace_back(at, Describe(c.attr));
            last = c.attr;
        }
        EXPECT_EQ(f.attr, last);
        out.text.append(buf.data(), n);
    }
    return out;
}

TEST(EscapeFilter, ColourModeReportsEachSgrAtItsPlaceWhereverTheReadsCut) {
    const struct {
        std::string_view in;
        Coloured out;
    } cases[] = {
        {"plain\n", {"plain\n", {}}},
        {"\x1b[1;31merror\x1b[0m: bad\n", {"error: bad\n", {{0, "fg1:1 flags1"}, {5, "plain"}}}},
        {"a\x1b[38;5;196mb\x1b[48;2;1;2;3mc\x1b[39;49md",
         {"abcd", {{1, "fg1:196 "}, {2, "fg1:196 bg2:66051 "}, {3, "plain"}}}},
        {"\x1b[38:2::255:0:0mx", {"x", {{0, "fg2:16711680 "}}}},
        // Sequences in a row count as one change; one that changes nothing is none.
        {"\x1b[1m\x1b[4mx\x1b[0m\x1b[0my", {"xy", {{0, "flags9"}, {1, "plain"}}}},
        {"\x1b[0mplain\x1b[mstill", {"plainstill", {}}},
        // Other sequences, and SGR look-alikes, change nothing.
        {"\x1b[?25l\x1b[2K\x1b[>4;2m\x1b[1$mtext\x1b]0;t\x07", {"text", {}}},
        // An SGR cut short by a byte that cannot belong to it is no SGR.
        {"\x1b[31\nred", {"\nred", {}}},
        {"\x1b[7mx\x1b[27m\x1b[", {"x", {{0, "flags16"}, {1, "plain"}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Printed(c.in));
        EXPECT_EQ(FilterColours({c.in}), c.out) << "whole";
        EXPECT_EQ(Filter({c.in}), c.out.text) << "the same text as remove mode";
        for (size_t cut = 0; cut <= c.in.size(); ++cut)
            EXPECT_EQ(FilterColours({c.in.substr(0, cut), c.in.substr(cut)}), c.out)
                << "cut at " << cut;
        std::vector<std::string_view> bytes;
        for (size_t i = 0; i < c.in.size(); ++i)
            bytes.push_back(c.in.substr(i, 1));
        EXPECT_EQ(FilterColours(bytes), c.out) << "byte by byte";
    }
}

// The text of every case of the table above is the same in colour mode as in remove mode.
TEST(EscapeFilter, ColourModeKeepsTheTextOfRemoveMode) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(Printed(c.in));
        EXPECT_EQ(FilterColours({c.in}).text, c.out);
    }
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
