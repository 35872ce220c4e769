// The whole program on the offscreen platform, as a user sends a line with Enter: what the
// debugger gets is what was typed, keys and the menu are refused while the request runs, and
// the disabled look is kept for a request that is still running after a moment.
#include "app/client_window.h"
#include "app/zelvon_main.h"
#include "core/app_state.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "platform/testing/test_devices.h"
#include "platform/testing/test_input.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "resources/menu_ids.h"
#include "resources/timer_ids.h"
#include "settings/user_profile.h"
#include "tests/support/program_run.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

bool WaitFor(const std::function<bool()> &done, int limitMs = 10000) {
    return ProcessEventsUntil(done, limitMs);
}

std::string EntryText() {
    char text[512] = {};
    GetWindowText(g_app.entry, text, sizeof text);
    return text;
}

void Type(const std::string &text) {
    for (char c : text)
        ASSERT_TRUE(SimulateKey(g_app.entry, c == ' ' ? VK_SPACE : VK_NONE, uint8_t(c)));
}

// Runs the program's frame, client and engine in a scratch directory, its link on a
// pseudo-terminal whose master the test reads; structure formatting is off, so no header
// parse (and no alert about one) comes in between.
class EnterPath : public testkit::ProgramRun {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRun::SetUp());
        ASSERT_TRUE(pty_.open());
        UserProfileStruct p = testkit::StartProfile(pty_.slavePath());
        p.structFlags &= ~STRUCT_FORMATTING_ENABLED;
        ASSERT_NO_FATAL_FAILURE(StartFrom(p));
        ASSERT_TRUE(WaitFor([] { return g_link.port.handle() != 0; }));
    }

    // What the debugger has been sent, read while the program's loop is served, until
    // `want` bytes arrived or nothing came for a while.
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
    // Nothing more arrives for a moment.
    std::string Stray() {
        std::string got;
        ProcessEventsUntil(
            [&] {
                got += pty_.readSome(64, 5);
                return !got.empty();
            },
            200);
        return got;
    }

    bool Settle() {
        return WaitFor([] { return !g_app.busy; });
    }

    TestPty pty_;
};

} // namespace

// The engine is kept busy with a make, so the line's request waits in its queue: the client
// refuses keys and the menu bar from the Enter on, but greys itself only once the request
// has been running for a while.
TEST_F(EnterPath, WhileTheLineWaitsKeysAndTheMenuAreRefusedAndTheDisabledLookComesLater) {
    std::snprintf(g_profile.makeCommand, sizeof g_profile.makeCommand, "sleep 1");
    ASSERT_TRUE(PostMsg(g_app.engine, UM_STARTMAKE, 0, 0));
    Type("r 1");
    ASSERT_EQ(EntryText(), "r 1");
    ASSERT_TRUE(SimulateKey(g_app.entry, VK_NEWLINE, 0));

    // At once: busy and refusing input, but looking as before.
    EXPECT_TRUE(g_app.busy);
    EXPECT_TRUE(InputHeld(g_app.client));
    EXPECT_TRUE(IsWindowEnabled(g_app.client)) << "no disabled look yet";
    EXPECT_EQ(FocusWindowOf(frame_), g_app.entry) << "the command line keeps the focus";
    EXPECT_EQ(EntryText(), "") << "the line was taken";
    Type("x");
    ASSERT_TRUE(SimulateKey(g_app.entry, VK_UP, 0)); // history recall
    ASSERT_TRUE(SimulateKey(g_app.entry, VK_NONE, 'a', KF_CTRL));
    EXPECT_EQ(EntryText(), "") << "typed keys are refused";
    ActivateMenuBar(frame_, true);
    EXPECT_FALSE(MenuBarActive(frame_)) << "the menu bar is refused";

    // Still running after the delay: the disabled look, and keys still refused.
    EXPECT_TRUE(WaitFor([] { return !IsWindowEnabled(g_app.client); }, 900));
    EXPECT_TRUE(g_app.busy) << "the make sleeps for a second";
    Type("y");
    EXPECT_EQ(EntryText(), "");

    EXPECT_EQ(Received(4), "r 1\r");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(IsWindowEnabled(g_app.client));
    EXPECT_FALSE(InputHeld(g_app.client));
    EXPECT_TRUE(WaitFor([this] { return FocusWindowOf(frame_) == g_app.entry; }, 3000));
    EXPECT_EQ(Stray(), "") << "no refused key reached the debugger (Ctrl+A would send 0x01)";
    Type("z");
    EXPECT_EQ(EntryText(), "z") << "typing works again";
}

// A request that ends at once never greys the client, and leaves nothing held behind it.
TEST_F(EnterPath, AShortRequestLeavesTheLookAndTheInputAsTheyWere) {
    Type("r");
    ASSERT_TRUE(SimulateKey(g_app.entry, VK_NEWLINE, 0));
    EXPECT_TRUE(IsWindowEnabled(g_app.client));
    EXPECT_EQ(Received(2), "r\r");
    ASSERT_TRUE(Settle());
    // Past the moment a still running request would be greyed.
    ProcessEvents(int(BUSY_LOOK_DELAY_MS) + 100);
    EXPECT_TRUE(IsWindowEnabled(g_app.client));
    EXPECT_FALSE(InputHeld(g_app.client));
    ActivateMenuBar(frame_, true);
    EXPECT_TRUE(MenuBarActive(frame_));
    ActivateMenuBar(frame_, false);
    Type("ab");
    EXPECT_EQ(EntryText(), "ab");
}

// What reaches the debugger is the line that was in the command line when Enter was pressed,
// whichever way it got there; fixed strings in between leave the command line alone.
TEST_F(EnterPath, TheLineSentIsTheLineTyped) {
    FunctionKeyEntry &f2 = g_profile.functionKeys[1];
    std::snprintf(f2.text, sizeof f2.text, "dd 80");
    f2.submitWithEnter = 1;
    auto enter = [] { ASSERT_TRUE(SimulateKey(g_app.entry, VK_NEWLINE, 0)); };
    auto key = [](uint32_t flags, uint32_t vk, uint32_t ch) {
        ASSERT_TRUE(PostMsg(g_app.client, MSG_KEY, flags, MakeKeyCode(vk, ch)));
    };
    struct Case {
        const char *what;
        std::function<void()> act;
        std::string sent;
        std::string left;   // in the command line afterwards
        std::string newest; // the history's newest line afterwards
    };
    const Case cases[] = {
        {"typed",
         [&] {
             Type("db 0");
             enter();
         },
         "db 0\r", "", "db 0"},
        {"blanks around it",
         [&] {
             Type("  r  ");
             enter();
         },
         "r\r", "", "  r  "},
        {"recalled twice back",
         [&] {
             ASSERT_TRUE(SimulateKey(g_app.entry, VK_UP, 0));
             ASSERT_TRUE(SimulateKey(g_app.entry, VK_UP, 0));
             enter();
         },
         "db 0\r", "", "db 0"},
        {"an F key that submits", [&] { key(KF_VIRTUALKEY, VK_F2, 0); }, "dd 80\r", "", "dd 80"},
        {"a fixed string while a line is typed",
         [&] {
             Type("g");
             key(KF_CHAR | KF_CTRL, VK_NONE, 'a');
         },
         "\x01", "g", "dd 80"},
        {"that line sent afterwards", [&] { enter(); }, "g\r", "", "dd 80"},
        {"empty", [&] { enter(); }, "\r", "", "dd 80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(Received(c.sent.size()), c.sent);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Stray(), "");
        EXPECT_EQ(EntryText(), c.left);
        ASSERT_NE(g_app.history.tail, nullptr);
        EXPECT_STREQ(g_app.history.tail->text, c.newest.c_str());
    }
}
