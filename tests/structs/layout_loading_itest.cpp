// UM_PARSEHEADERS on an engine thread of its own against the real struct list: both branches,
// what a missing file and a failed parse leave behind, the start-up alert, and a large load
// during which the dialog's reads never wait.
#include "structs/layout_loading.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "platform/os/fault_guard.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/layout_model.h"
#include "structs/struct_list.h"
#include "structs/struct_list_dialog.h"
#include "tests/settings/settings_test_support.h"
#include "tests/structs/header_load_fixture.h"
#include "tests/support/test_engine.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

using namespace settingstest;
using Strings = std::vector<std::string>;

class Loading : public structstest::HeaderLoadTest {
  protected:
    // Asks the engine for a load of `file` and returns its UM_DONE result.
    MsgParam Load(const std::string &file, bool listing) {
        std::strncpy(g_profile.makeOutputFile, file.c_str(), sizeof g_profile.makeOutputFile - 1);
        g_profile.structFlags = STRUCT_FORMATTING_ENABLED | (listing ? USE_LISTING_PARSER : 0);
        requester_.clear();
        PostMsg(g_app.engine, UM_PARSEHEADERS, requester_);
        EXPECT_TRUE(requester_.waitFor(UM_DONE));
        const Posted done = requester_.last(UM_DONE);
        EXPECT_EQ(done.mp1, MsgParam(UM_PARSEHEADERS));
        return done.mp2;
    }
    static std::string Current() {
        const StructEntry *s = g_currentStruct.load();
        return s ? s->name : "<none>";
    }

    // The parse-error notices the engine got (it would forward them to the client).
    int ParseErrors() { return int(engine_.record().count(UM_PARSEERROR)); }

    RecordingWindow requester_;
};

TEST_F(Loading, BothReadersFillTheListAndSelectTheFirstTag) {
    WriteFile(dir_.file("c.i"), "struct zed { int z; };\nstruct Alpha { char a; };\n");
    EXPECT_EQ(Load(dir_.file("c.i"), false), 1u);
    EXPECT_EQ(Listed(), (Strings{"Alpha", "zed"}));
    EXPECT_EQ(SelectedText(s_list, IDC_STRUCT_LIST), "Alpha");
    EXPECT_EQ(Current(), "Alpha");
    EXPECT_EQ(g_lineCounter.load(), 3);

    WriteFile(dir_.file("c.lst"), "Aggregate layout structure LST length (bytes) 4\n"
                                  "|      0 |      4 | ULONG                | only        |\n");
    EXPECT_EQ(Load(dir_.file("c.lst"), true), 1u);
    EXPECT_EQ(Listed(), (Strings{"LST"})) << "a load replaces all layouts";
    EXPECT_EQ(Current(), "LST");
    EXPECT_EQ(hFindSymbol("int"), nullptr) << "the listing reader seeds no keywords";
    int line = 0;
    char file[300];
    EXPECT_FALSE(LastParseError(&line, file, sizeof file));
    EXPECT_TRUE(IsMenuItemEnabled(s_frame, CMD_STRUCT_LIST));
}

TEST_F(Loading, AMissingFileLeavesTablesAndListAsTheyAre) {
    WriteFile(dir_.file("c.i"), "struct kept { int k; };\n");
    ASSERT_EQ(Load(dir_.file("c.i"), false), 1u);
    EXPECT_EQ(Load(dir_.file("absent.i"), false), 0u);
    EXPECT_EQ(Listed(), Strings{"kept"});
    EXPECT_NE(hFindStruct("kept"), nullptr);
    EXPECT_EQ(Current(), "kept");
    int line = 0;
    char file[300];
    EXPECT_TRUE(LastParseError(&line, file, sizeof file));
    EXPECT_EQ(std::string(file), dir_.file("absent.i"));
    EXPECT_EQ(ParseErrors(), 0) << "nothing is shown for a later load";
    EXPECT_TRUE(desk_.boxes.empty());
}

TEST_F(Loading, AFailedParseEmptiesTheListAndDuringStartUpAsksForTheAlert) {
    WriteFile(dir_.file("bad.i"), "struct ok { int x; };\n\n\nstruct broken { };\n");
    EXPECT_EQ(Load(dir_.file("bad.i"), false), 0u);
    EXPECT_TRUE(Listed().empty());
    EXPECT_NE(hFindStruct("ok"), nullptr) << "what was filed before the failure stays";
    EXPECT_EQ(Current(), "<none>");
    EXPECT_EQ(ParseErrors(), 0);
    EXPECT_TRUE(IsMenuItemEnabled(s_frame, CMD_STRUCT_LIST)) << "the dialog decides later";

    g_app.startupComplete = 0;
    EXPECT_EQ(Load(dir_.file("bad.i"), false), 0u);
    EXPECT_TRUE(WaitFor([this] { return ParseErrors() == 1; }));
    EXPECT_FALSE(IsMenuItemEnabled(s_frame, CMD_STRUCT_LIST));
    int line = 0;
    char file[300];
    EXPECT_TRUE(LastParseError(&line, file, sizeof file));
    EXPECT_EQ(line, 4);
    EXPECT_EQ(std::string(file), dir_.file("bad.i"));
}

// A load of many megabytes runs on the engine thread; meanwhile the dialog's selection and
// view come back at once (they skip the tables while the load holds them).
TEST_F(Loading, TheDialogNeverWaitsForALargeLoad) {
    std::string text;
    for (int i = 0; i < 60000; ++i)
        text += "struct s" + std::to_string(i) +
                " { unsigned long next; char name[16]; unsigned short flags; long v[4]; };\n";
    WriteFile(dir_.file("big.i"), text);
    std::strncpy(g_profile.makeOutputFile, dir_.file("big.i").c_str(),
                 sizeof g_profile.makeOutputFile - 1);
    g_profile.structFlags = STRUCT_FORMATTING_ENABLED;
    WriteFile(dir_.file("small.i"), "struct a { int x; };\nstruct b { int y; };\n");
    ASSERT_EQ(Load(dir_.file("small.i"), false), 1u);
    std::strncpy(g_profile.makeOutputFile, dir_.file("big.i").c_str(),
                 sizeof g_profile.makeOutputFile - 1);
    requester_.clear();
    PostMsg(g_app.engine, UM_PARSEHEADERS, requester_);
    // Rounds of the dialog's work that ran while the load held the tables: a dialog that
    // waited for the lock could never run one.
    int whileHeld = 0;
    for (int round = 0; requester_.count(UM_DONE) == 0; ++round) {
        std::shared_lock probe(g_layoutLock, std::try_to_lock);
        if (!probe) {
            ++whileHeld;
            ListSelect(s_list, IDC_STRUCT_LIST, round % 2);
            SendMsg(s_list, UM_SHOWLAYOUT);
            EXPECT_EQ(Current(), "<none>") << "no lookup in tables that are being rebuilt";
        }
        probe = {};
        ProcessEvents(1);
    }
    EXPECT_GT(whileHeld, 0);
    EXPECT_EQ(requester_.last(UM_DONE).mp2, 1u);
    EXPECT_EQ(ListCount(s_list, IDC_STRUCT_LIST), 60000);
    EXPECT_EQ(SelectedText(s_list, IDC_STRUCT_LIST), "s0");
    EXPECT_EQ(Current(), "s0");
}

} // namespace
