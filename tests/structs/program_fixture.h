// The whole program on the offscreen platform against the simulator, for the structure
// formatting tests: the simulator started on a pseudo-terminal or a socket, the program
// started from a prepared profile, lines typed in the entry field, Configure H Files driven.
#pragma once

#include "app/client_window.h"
#include "app/zelvon_main.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "display/display_window.h"
#include "platform/os/profile_store.h"
#include "platform/testing/test_devices.h"
#include "platform/testing/test_input.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "resources/menu_ids.h"
#include "resources/timer_ids.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "structs/header_files_dialog.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/display_lines.h"
#include "tests/support/program_run.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace structstest {

using namespace settingstest;
using Strings = std::vector<std::string>;

const std::string kSimulator = ZELVON_BINARY_DIR "/tools/zelvon-sim/zelvon-sim";

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<ScratchDir>();
        cwd_ = std::make_unique<CurrentDir>(dir_->path());
        DesktopRecorder r;
        r.alarm = [this](Alarm) { ++alarms_; };
        r.tone = [](uint32_t, uint32_t) {};
        r.box = [this](std::string_view caption, std::string_view text, BoxIcon icon) {
            boxes_.push_back(std::string(caption) + "|" + std::string(text) +
                             (icon == BoxIcon::Warning ? "|warning" : ""));
        };
        SetDesktopRecorder(r);
        BuildDefaultProfile(&profile_, Placement(20, 20, 700, 500));
        profile_.comSpecialTimeout = 25;
    }
    void TearDown() override {
        if (frame_) {
            PostMsg(g_app.client, MSG_CLOSE);
            EXPECT_TRUE(ProcessEventsUntil([] { return !EngineThreadRunning(); }, 20000));
            // The next test starts the program again in this process: the shutdown watchdog
            // of this one must not outlive it.
            StopTimer(g_app.client, TID_SHUTDOWN_WATCHDOG);
            DestroyWindow(g_app.client);
            DestroyWindow(frame_);
            ProcessEvents(50);
            testkit::ForgetEarlierQuits();
        }
        LogClose();
        ResetPreferences(); // a later test in this process starts with the classic dialect
        sim_.terminate();
        SetDesktopRecorder({});
        cwd_.reset();
        dir_.reset();
    }

    // The simulator on a pseudo-terminal (a serial line to Zelvon) or a Unix socket (a pipe).
    void StartSimulator(bool pty, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {kSimulator};
        if (pty)
            argv.push_back("--pty");
        else
            argv.insert(argv.end(), {"--socket", dir_->file("dbg.sock")});
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim_.start(argv));
        std::string where;
        ASSERT_TRUE(sim_.readLine(&where, 10000));
        std::strncpy(profile_.portName, where.c_str(), sizeof profile_.portName - 1);
    }

    void StartProgram() {
        {
            auto store = ProfileOpen("ZELVON.INI");
            ASSERT_TRUE(store);
            ASSERT_TRUE(ProfileWrite(store.get(), "Zelvon", "UserProfileStruct", &profile_,
                                     sizeof profile_));
            if (!preferences_.empty()) {
                ASSERT_TRUE(ProfileWrite(store.get(), "Zelvon", "Preferences", preferences_.data(),
                                         uint32_t(preferences_.size())));
            }
        }
        // As in a fresh process: the last test's close left the receive thread's stop flag.
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        g_link.captureMode = CAPTURE_NONE;
        RegisterZelvonClasses();
        frame_ = CreateStdFrame(CLIENT_CLASS, ID_FRAME_RESOURCE, "Zelvon", nullptr);
        ASSERT_NE(frame_, 0u);
        ASSERT_TRUE(ProcessEventsUntil([] { return g_app.startupComplete && !g_app.busy; }, 20000));
        // The greeting prompt, so that what follows is the answer to what the test types.
        ASSERT_TRUE(WaitFor([this] { return !Ring().empty() && Ring().back() == prompt_; }));
    }

    static Strings Ring() { return testkit::DisplayLines(g_app.display); }

    // Types a line into the command entry field and presses Enter; returns once the client
    // is enabled again. The display starts empty, so what it then holds is the answer.
    void Type(const std::string &line, int limitMs = 20000) {
        SendEraseAll(g_app.display);
        SetWindowText(g_app.entry, line);
        ASSERT_TRUE(SimulateKey(g_app.entry, VK_NEWLINE, '\r'));
        ASSERT_TRUE(g_app.busy.load()) << "Enter makes a request";
        ASSERT_TRUE(ProcessEventsUntil([] { return !g_app.busy; }, limitMs)) << line;
    }

    // The lines shown, without the empty line the erased display starts with.
    static Strings Shown() { return testkit::ShownLines(g_app.display); }

    // Configure H Files through its menu command: formatting on, the parser, the make.
    void Configure(bool listing, const std::string &make, bool pressOk) {
        ModalDriver::Drive(
            [] {
                SendMsg(g_app.client, MSG_COMMAND, CMD_HFILES, CMDSRC_MENU);
                return 0u;
            },
            [&](Window dlg) {
                SetItemCheck(dlg, IDC_HF_ENABLE, true);
                PressItem(dlg, listing ? IDC_HF_LISTING : IDC_HF_BUILTIN);
                SetItemText(dlg, IDC_HF_MAKE_COMMAND, make);
                SetItemText(dlg, IDC_HF_MAKE_OUTPUT, "c.lst");
                if (pressOk) {
                    PressItem(dlg, IDC_HF_OK);
                    ASSERT_TRUE(WaitFor([dlg] { return ActiveDialog() != dlg; }));
                    return;
                }
                PressItem(dlg, IDC_HF_APPLY);
                EXPECT_FALSE(IsWindowEnabled(dlg)) << "disabled while the make runs";
                ASSERT_TRUE(WaitFor([dlg] { return IsWindowEnabled(dlg) && !g_app.busy; }));
                PressItem(dlg, IDC_HF_CANCEL);
            });
    }

    Strings ListedTags() const { return ListItems(g_app.structListDialog, IDC_STRUCT_LIST); }

    std::unique_ptr<ScratchDir> dir_;
    std::unique_ptr<CurrentDir> cwd_;
    UserProfileStruct profile_{};
    std::string preferences_;   // stored beside the record when not empty
    std::string prompt_ = "##"; // the simulator's, as the display shows it
    TestChild sim_;
    Window frame_ = 0;
    Strings boxes_;
    int alarms_ = 0;
};

} // namespace structstest
