// The program's texts where they meet the window system, on real widgets offscreen: read as
// Latin-1 or as UTF-8 (a byte that is no part of a character as its Latin-1 letter), given back
// in the encoding in force, cut to a buffer or a field's limit on whole characters only; keys
// that carry any character; the clipboard in the encoding it is given.
#include "platform/testing/test_input.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

UiEncoding g_encoding = UiEncoding::Latin1;
UiEncoding TestEncoding() {
    return g_encoding;
}

constexpr UiEncoding L1 = UiEncoding::Latin1, U8 = UiEncoding::Utf8;

MsgResult PlainProc(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    return DefaultProc(w, msg, mp1, mp2);
}

class UiText : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RegisterWindowClass("TestUiTextClient", PlainProc);
        s_frame = CreateStdFrame("TestUiTextClient", 0, "text", &s_client);
        ASSERT_NE(s_client, 0u);
        ShowFrameAt(s_frame, 0, 0, 400, 200);
        SetUiEncodingSource(TestEncoding);
    }
    static void TearDownTestSuite() {
        SetUiEncodingSource(nullptr);
        DestroyWindow(s_frame);
    }
    void SetUp() override {
        entry_ = CreateEntryField(s_client, 900, 400);
        ASSERT_NE(entry_, 0u);
        SetFocus(entry_);
    }
    void TearDown() override {
        DestroyWindow(entry_);
        g_encoding = UiEncoding::Latin1;
    }
    std::string text(size_t size = 2048) const {
        std::vector<char> buf(size, 'x');
        const size_t n = GetWindowText(entry_, buf.data(), buf.size());
        EXPECT_EQ(buf[n], '\0');
        return std::string(buf.data(), n);
    }

    inline static Window s_frame = 0, s_client = 0;
    Window entry_ = 0;
};

struct RoundCase {
    const char *name;
    UiEncoding set, get;
    std::string bytes, back;
};

const RoundCase kRoundCases[] = {
    {"UTF-8 as it is", U8, U8, "Gr\u00fc\u00dfe \u2014 \u2713 \u6f22 \U0001f600",
     "Gr\u00fc\u00dfe \u2014 \u2713 \u6f22 \U0001f600"},
    {"a Latin-1 byte in UTF-8 is its letter", U8, U8, "caf\xe9", "caf\u00e9"},
    {"a lead byte alone", U8, U8, "\xc3 x", "\u00c3 x"},
    {"an overlong form", U8, U8, "\xc0\xaf", "\u00c0\u00af"},
    {"a surrogate", U8, U8, "\xed\xa0\x80", "\u00ed\u00a0\u0080"},
    {"beyond U+10FFFF", U8, U8, "\xf4\x90\x80\x80", "\u00f4\u0090\u0080\u0080"},
    {"cut at the end", U8, U8, "ab\xe2\x9c", "ab\u00e2\u009c"},
    {"Latin-1 as it is", L1, L1,
     "Gr\xfc\xdf"
     "e",
     "Gr\xfc\xdf"
     "e"},
    {"UTF-8 bytes are Latin-1 letters", L1, U8, "\u2713", "\u00e2\u009c\u0093"},
    {"a character Latin-1 has not", U8, L1, "a\u2713b", "a?b"},
    {"a Latin-1 letter given as UTF-8", U8, L1, "\u00fc", "\xfc"},
};

TEST_F(UiText, TextsAreReadAndGivenBackInTheEncodingInForce) {
    for (const RoundCase &c : kRoundCases) {
        SCOPED_TRACE(c.name);
        g_encoding = c.set;
        SetWindowText(entry_, c.bytes);
        g_encoding = c.get;
        EXPECT_EQ(text(), c.back);
    }
}

struct CutCase {
    UiEncoding encoding;
    size_t size;
    std::string got;
};

// "a\u00fc\u2713" is 1 + 2 + 3 bytes in UTF-8.
TEST_F(UiText, ATextCutToABufferEndsOnAWholeCharacter) {
    const CutCase cases[] = {
        {U8, 7, "a\u00fc\u2713"},
        {U8, 6, "a\u00fc"},
        {U8, 5, "a\u00fc"},
        {U8, 4, "a\u00fc"},
        {U8, 3, "a"},
        {U8, 2, "a"},
        {U8, 1, ""},
        {L1, 3, "a\xfc"},
        {L1, 2, "a"},
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.encoding == U8 ? " in UTF-8" : " in Latin-1"));
        g_encoding = c.encoding;
        SetWindowText(entry_, c.encoding == U8 ? "a\u00fc\u2713" : "a\xfc?");
        EXPECT_EQ(text(c.size), c.got);
    }
}

// In UTF-8 a field holds at most its limit in bytes, so what it gives back fits the buffer its
// limit was chosen for; what would go beyond is cut on a whole character, typed or set.
TEST_F(UiText, AFieldsLimitCountsTheBytesOfItsText) {
    const Window field = CreateEntryField(s_client, 901, 10);
    ASSERT_NE(field, 0u);
    auto field_text = [&] {
        char buf[64] = {};
        GetWindowText(field, buf, sizeof buf);
        return std::string(buf);
    };
    g_encoding = U8;
    SetWindowText(field, "\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc\u00fc");
    EXPECT_EQ(field_text(), "\u00fc\u00fc\u00fc\u00fc\u00fc") << "five fill ten bytes";
    SetWindowText(field, "abcdefg");
    ASSERT_TRUE(SimulateKey(field, VK_END, 0));
    ASSERT_TRUE(SimulateKey(field, VK_NONE, 0x2713));
    EXPECT_EQ(field_text(), "abcdefg\u2713");
    ASSERT_TRUE(SimulateKey(field, VK_NONE, 0x2713));
    EXPECT_EQ(field_text(), "abcdefg\u2713") << "three bytes more do not fit";
    ASSERT_TRUE(SimulateKey(field, VK_NONE, 'h'));
    EXPECT_EQ(field_text(), "abcdefg\u2713");
    SetWindowText(field, "abcdefgh");
    ASSERT_TRUE(SimulateKey(field, VK_END, 0));
    ASSERT_TRUE(SimulateKey(field, VK_NONE, 0xFC));
    EXPECT_EQ(field_text(), "abcdefgh\u00fc");
    SetTextLimit(field, 4);
    SetWindowText(field, "\u2713\u2713");
    EXPECT_EQ(field_text(), "\u2713") << "a new limit counts bytes too";

    // Latin-1 counts characters, as the field always did.
    g_encoding = L1;
    SetTextLimit(field, 10);
    SetWindowText(field, std::string(12, '\xfc'));
    EXPECT_EQ(field_text(), std::string(10, '\xfc'));
    DestroyWindow(field);
}

// A key carries its character whatever it is, beyond Latin-1 and beyond the first plane too.
TEST_F(UiText, KeysTypeAnyCharacter) {
    g_encoding = U8;
    for (uint32_t ch : {uint32_t('G'), 0xFCu, 0x2713u, 0x6F22u, 0x1F600u})
        ASSERT_TRUE(SimulateKey(entry_, VK_NONE, ch));
    EXPECT_EQ(text(), "G\u00fc\u2713\u6f22\U0001f600");
    // Ctrl with a character beyond ASCII is no editing key, whatever its low byte (U+0176's is
    // the v of paste).
    SetClipboardText("pasted", U8);
    ASSERT_TRUE(SimulateKey(entry_, VK_NONE, 0x176, KF_CTRL));
    EXPECT_EQ(text().find("pasted"), std::string::npos);
}

TEST_F(UiText, TheClipboardTakesTheTextInItsEncoding) {
    struct Case {
        const char *name;
        std::string text;
        UiEncoding put, read;
        std::string back;
    };
    const Case cases[] = {
        {"UTF-8", "Gr\u00fc\u00dfe \u2713\r\n", U8, U8, "Gr\u00fc\u00dfe \u2713\r\n"},
        {"UTF-8 read as Latin-1", "Gr\u00fc\u00dfe\r\n", U8, L1,
         "Gr\xfc\xdf"
         "e\r\n"},
        {"Latin-1 read as UTF-8", "Gr\xfc\r\n", L1, U8, "Gr\u00fc\r\n"},
        {"a broken byte in UTF-8", "caf\xe9", U8, U8, "caf\u00e9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetClipboardText(c.text, c.put));
        EXPECT_EQ(ClipboardText(c.read), c.back);
    }
}

} // namespace
