// The stage of the tests that load header files into the layout tables through the engine's
// handlers: a frame whose client holds the struct list dialog, a TestEngine serving the
// requests, the record at its defaults and the tables empty before each test.
#pragma once

#include "core/app_state.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/layout_model.h"
#include "structs/struct_list.h"
#include "structs/struct_list_dialog.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/test_engine.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace structstest {

class HeaderLoadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_host = new testkit::RecordingFrame(800, 600, ID_FRAME_RESOURCE);
        s_frame = s_host->frame();
        s_client = s_host->client();
        s_list = LoadStructListDialog(s_client);
    }
    static void TearDownTestSuite() {
        DestroyWindow(s_list);
        delete s_host;
        hReset();
    }
    void SetUp() override {
        BuildDefaultProfile(&g_profile, settingstest::Placement(10, 10, 600, 400));
        g_app.engine = engine_;
        g_app.frame = s_frame;
        g_app.structListDialog = s_list;
        g_app.startupComplete = 1;
        engine_.record().clear();
        SetParserDiagnostics(nullptr);
        EnableMenuItem(s_frame, CMD_STRUCT_LIST, true);
        hReset();
        FillStructList();
    }
    void TearDown() override {
        SetParserDiagnostics(stderr);
        g_app.startupComplete = 0;
    }

    static std::vector<std::string> Listed() {
        return settingstest::ListItems(s_list, IDC_STRUCT_LIST);
    }

    inline static testkit::RecordingFrame *s_host = nullptr;
    inline static Window s_frame = 0, s_client = 0, s_list = 0;
    settingstest::LiveRecordGuard live_;
    testkit::TestEngine engine_;
    settingstest::ScratchDir dir_;
    settingstest::DesktopLog desk_;
    settingstest::RecordDesktop recording_{&desk_};
};

} // namespace structstest
