// The whole program on the offscreen platform, its link on a pseudo-terminal: the characters of
// a line typed, recalled, programmed on a function key or clicked in the output reach the
// debugger, and the history, as the bytes of the encoding in force: UTF-8, or Latin-1 as
// before (where a character it has not is a '?', as the field always gave it).
#include "app/client_window.h"
#include "core/app_state.h"
#include "core/display_messages.h"
#include "core/link_state.h"
#include "display/display_data.h"
#include "platform/testing/test_devices.h"
#include "platform/testing/test_input.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "tests/support/program_run.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

bool WaitFor(const std::function<bool()> &done, int limitMs = 10000) {
    return ProcessEventsUntil(done, limitMs);
}

std::string EntryText() {
    char text[1024] = {};
    GetWindowText(g_app.entry, text, sizeof text);
    return text;
}

struct Encoded {
    const char *name;
    const char *preference; // as stored
    // What the typed "db Gr\u00fc\u00dfe \u2713" becomes.
    std::string typedLine;
    // A function key's stored program, and what the debugger gets for it.
    std::string program;
    // The debugger's output, and the word a click at a column of it finds.
    std::string output;
    int32_t column;
    std::string clicked;
};

const Encoded kEncodings[] = {
    {"utf8", "encoding=utf-8\n", "db Gr\u00fc\u00dfe \u2713", "echo \u00b5s \u6f22",
     "Gr\u00fc\u00dfe \u6f22\u5b57\u2713 ok", 9, "\u6f22\u5b57\u2713"},
    {"latin1", "encoding=latin-1\n",
     "db Gr\xfc\xdf"
     "e ?",
     "echo \xb5s",
     "Gr\xfc\xdf"
     "e caf\xe9 ok",
     8, "caf\xe9"},
};

class TypedText : public testkit::ProgramRun, public ::testing::WithParamInterface<Encoded> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRun::SetUp());
        ASSERT_TRUE(pty_.open());
        UserProfileStruct p = testkit::StartProfile(pty_.slavePath());
        p.structFlags &= ~STRUCT_FORMATTING_ENABLED;
        ASSERT_NO_FATAL_FAILURE(StartFrom(p, GetParam().preference));
        ASSERT_TRUE(WaitFor([] { return g_link.port.handle() != 0; }));
    }

    std::string Received(size_t want) {
        std::string got;
        WaitFor(
            [&] {
                got += pty_.readSome(want - got.size(), 5);
                return got.size() >= want;
            },
            5000);
        return got;
    }
    void Enter() { ASSERT_TRUE(SimulateKey(g_app.entry, VK_NEWLINE, 0)); }
    bool Settle() {
        return WaitFor([] { return !g_app.busy; });
    }

    TestPty pty_;
};

TEST_P(TypedText, TypedCharactersAreSentAndKeptInTheEncodingInForce) {
    const Encoded &e = GetParam();
    for (uint32_t ch : std::vector<uint32_t>{'d', 'b', ' ', 'G', 'r', 0xFC, 0xDF, 'e', ' ', 0x2713})
        ASSERT_TRUE(SimulateKey(g_app.entry, ch == ' ' ? VK_SPACE : VK_NONE, ch));
    EXPECT_EQ(EntryText(), e.typedLine);
    Enter();
    EXPECT_EQ(Received(e.typedLine.size() + 1), e.typedLine + "\r");
    ASSERT_TRUE(Settle());
    ASSERT_NE(g_app.history.tail, nullptr);
    EXPECT_STREQ(g_app.history.tail->text, e.typedLine.c_str());

    // Recalled, the line shows and goes again as it was.
    ASSERT_TRUE(SimulateKey(g_app.entry, VK_UP, 0));
    EXPECT_EQ(EntryText(), e.typedLine);
    Enter();
    EXPECT_EQ(Received(e.typedLine.size() + 1), e.typedLine + "\r");
    ASSERT_TRUE(Settle());
}

TEST_P(TypedText, AFunctionKeysProgramGoesAsItsBytes) {
    const Encoded &e = GetParam();
    FunctionKeyEntry &f3 = g_profile.functionKeys[2];
    std::snprintf(f3.text, sizeof f3.text, "%s", e.program.c_str());
    f3.submitWithEnter = 1;
    ASSERT_TRUE(PostMsg(g_app.client, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_F3, 0)));
    EXPECT_EQ(Received(e.program.size() + 1), e.program + "\r");
    ASSERT_TRUE(Settle());
}

// The debugger prints a line; a button-2 click on a word of it types the word's characters
// into the command line whole, and Enter sends them.
TEST_P(TypedText, AClickedWordReachesTheCommandLineWhole) {
    const Encoded &e = GetParam();
    ASSERT_TRUE(pty_.write(e.output));
    DisplayData *d = DisplayDataOf(g_app.display);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(WaitFor([&] { return NewestShownText(d->ring) == e.output; }));
    const int32_t cw = d->fonts.current->avgCharWidth, h = d->fonts.current->maxBaselineExt;
    // In UTF-8 the column is the second one of the second wide character.
    SendMsg(g_app.display, MSG_BUTTON2DOWN, FromInt(e.column * cw + cw / 2), FromInt(h / 2));
    EXPECT_EQ(EntryText(), e.clicked);
    Enter();
    EXPECT_EQ(Received(e.clicked.size() + 1), e.clicked + "\r");
    ASSERT_TRUE(Settle());
}

INSTANTIATE_TEST_SUITE_P(Encodings, TypedText, ::testing::ValuesIn(kEncodings),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
