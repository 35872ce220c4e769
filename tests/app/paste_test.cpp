// The lines of a pasted text and the question asked before several are sent.
#include "app/paste.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// LF, CR LF and a lone CR each end a line. An ending at the close of the text adds no further
// line, yet empty lines before it count: "a\n\nb\n" gives three. Inside a line a tab turns into a
// space, the bytes 01 and 7F vanish, and E9 passes unchanged.
TEST(Paste, TheLinesOfAText) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"r", {"r"}},
        {"r\n", {"r"}},
        {"r\r\n", {"r"}},
        {"db %1000\r\nr\r\n", {"db %1000", "r"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\n", {""}},
        {"tab\there\x01\x7f!", {"tab here!"}},
        {"caf\xe9\n", {"caf\xe9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PastedLines(c.text), c.lines);
    }
}

TEST(Paste, TheQuestionShowsTheLines) {
    EXPECT_EQ(PasteQuestion({"db %1000", "r"}), "Send these 2 lines as 2 commands?\n\ndb %1000\nr");
    std::vector<std::string> many;
    for (int i = 0; i < 25; ++i)
        many.push_back("l" + std::to_string(i));
    // With a limit of 20, l0 to l19 are listed and the other 25 - 20 = 5 are only counted.
    const std::string q = PasteQuestion(many, 20);
    EXPECT_EQ(q.rfind("Send these 25 lines as 25 commands?\n\nl0\nl1\n", 0), 0u);
    EXPECT_NE(q.find("\nl19\n... and 5 more"), std::string::npos) << q;
    EXPECT_EQ(q.find("l20"), std::string::npos);
}
} // namespace
