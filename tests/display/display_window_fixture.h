// A real display window on a recording frame's client, for the tests that drive and paint it
// on the offscreen platform: one frame for the suite, a fresh window for every test.
#pragma once

#include "display/display_data.h"
#include "display/display_window.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "resources/dialog_ids.h"
#include "settings/user_profile.h"
#include "tests/support/recording_window.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

class DisplayWindowTest : public ::testing::Test {
  protected:
    // The frame answers whatever the display asks of its owner with 0.
    static void SetUpTestSuite() {
        RegisterDisplayClass();
        s_host = std::make_unique<testkit::RecordingFrame>(800, 700);
        s_host->client().answer = [](const testkit::Posted &) { return MsgResult(0); };
    }
    static void TearDownTestSuite() { s_host.reset(); }

    // Makes this test's display window with the default delimiters, unplaced; sets w_, d_ and
    // the row height h_ of its font.
    void OpenDisplay() {
        std::strcpy(g_profile.delimiters, "()=[]{}:.,'\"+-*# ");
        w_ = CreateWindow(DISPLAY_CLASS, s_host->client(), s_host->client(), ID_DISPLAY, 0);
        ASSERT_NE(w_, 0u);
        d_ = DisplayDataOf(w_);
        ASSERT_NE(d_->fonts.current, nullptr);
        h_ = d_->fonts.current->maxBaselineExt;
    }
    void TearDown() override {
        DestroyWindow(w_);
        ProcessEvents(10);
    }

    inline static std::unique_ptr<testkit::RecordingFrame> s_host;
    Window w_ = 0;
    DisplayData *d_ = nullptr;
    int32_t h_ = 0;
};
