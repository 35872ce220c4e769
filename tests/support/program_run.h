// The whole program run in this process as a user starts and closes it: in a scratch
// directory of its own, from a profile the test writes there, and with the thread and the link
// put back afterwards as a fresh process has them, so that the next test can start it again.
#pragma once

#include "app/client_window.h"
#include "app/zelvon_main.h"
#include "core/app_state.h"
#include "core/link_state.h"
#include "platform/os/profile_store.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace testkit {

inline MsgResult QUITSINKPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    return DefaultProc(w, msg, mp1, mp2);
}

// The engine's last act ends the user-interface loop with the quit message; outside a running
// loop that leaves every later modal loop of this thread ending at once. One loop that starts
// and quits puts the thread back as a fresh process has it.
inline void ForgetEarlierQuits() {
    static bool registered = RegisterWindowClass("ZelvonTestQuitSink", QUITSINKPROC);
    (void)registered;
    const Window sink = CreateWindow("ZelvonTestQuitSink", 0, 0, 0, 0);
    PostMsg(sink, MSG_QUIT);
    RunMessageLoop();
    DestroyWindow(sink);
}

// The record a test starts the program from: the defaults, the link `port`, and the frame at
// 40, 30, 600 x 400.
inline UserProfileStruct StartProfile(const std::string &port) {
    UserProfileStruct p{};
    BuildDefaultProfile(&p, WindowPlacement{});
    std::snprintf(p.portName, sizeof p.portName, "%s", port.c_str());
    p.windowPlacement.x = 40;
    p.windowPlacement.y = 30;
    p.windowPlacement.width = 600;
    p.windowPlacement.height = 400;
    return p;
}

// Works in a scratch directory for the test; StartFrom starts the program's frame, client and
// engine there, and the end of the test closes it as the user would.
class ProgramRun : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registered = (RegisterZelvonClasses(), true);
        (void)registered;
        previous_ = std::filesystem::current_path();
        dir_ = MakeTestDir();
        ASSERT_FALSE(dir_.empty());
        std::filesystem::current_path(dir_);
        g_link.stopFlag = 0; // a previous program's shutdown leaves it set
        g_link.receiveEnded.reset();
        ForgetEarlierQuits();
    }

    void TearDown() override {
        if (frame_) {
            PostMsg(g_app.client, MSG_CLOSE);
            EXPECT_TRUE(ProcessEventsUntil([] { return !EngineThreadRunning(); }, 20000));
            // The client first: destroying the frame leaves its children's handles, and
            // the shutdown watchdog with them, alive.
            DestroyWindow(g_app.client);
            DestroyWindow(frame_);
        }
        g_link.stopFlag = 0; // as a new process would have it
        g_link.receiveEnded.reset();
        ForgetEarlierQuits();
        std::filesystem::current_path(previous_);
        RemoveTestDir(dir_);
    }

    // Stores `profile` in ZELVON.INI, with `preferences` beside it (the stored lines, as the
    // Preferences dialog saves them) when there are any, and starts the program from it;
    // returns once its start-up is complete.
    void StartFrom(const UserProfileStruct &profile, const std::string &preferences = "") {
        {
            auto store = ProfileOpen("ZELVON.INI");
            ASSERT_TRUE(
                ProfileWrite(store.get(), "Zelvon", "UserProfileStruct", &profile, sizeof profile));
            if (!preferences.empty()) {
                ASSERT_TRUE(ProfileWrite(store.get(), "Zelvon", "Preferences", preferences.data(),
                                         uint32_t(preferences.size())));
            }
        }
        frame_ = CreateStdFrame(CLIENT_CLASS, ID_FRAME_RESOURCE, "Zelvon", nullptr);
        ASSERT_NE(frame_, 0u);
        ASSERT_TRUE(ProcessEventsUntil([] { return g_app.startupComplete && !g_app.busy; }, 10000));
    }

    std::filesystem::path previous_;
    std::string dir_;
    Window frame_ = 0;
};

} // namespace testkit
