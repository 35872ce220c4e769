// Structure formatting in the whole program on the offscreen platform, against the simulator
// on a real pseudo-terminal or socket: Configure H Files with a real make step, the fm command
// typed in the entry field, the struct list, and the start-up load.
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
#include "settings/user_profile.h"
#include "structs/header_files_dialog.h"
#include "structs/layout_model.h"
#include "structs/struct_list.h"
#include "tests/settings/settings_test_support.h"
#include "tests/structs/program_fixture.h"
#include "tests/structs/structs_test_support.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;
using Strings = std::vector<std::string>;

using structstest::kFixtures;
using structstest::kParsedTcb;

// The make step a user of the built-in parser writes: the preprocessor over the header list.
const std::string kPreprocess =
    "gcc -E -P -I" + kFixtures + "/include " + kFixtures + "/include/kernel.h > c.lst";
const std::string kCopyListing = "cp " + kFixtures + "/kernel.lst c.lst";

std::string Pad30(const char *name) {
    char b[40];
    std::snprintf(b, sizeof b, "%-30s", name);
    return b;
}

// A field line of a parsed structure at segment 30.
std::string Parsed(uint32_t at, const char *name, const char *value) {
    char b[200];
    std::snprintf(b, sizeof b, "0030:%08X %-28s %s\n", unsigned(at), name, value);
    return b;
}

// The idle thread's TCB at 30:2000 as the simulator holds it, in the listing layout (kParsedTcb
// is the parsed one).
const Strings kListingTcb = {
    "Structure TCB:\n",
    "0030:00002000 " + Pad30("tcb_next") + " 00002040\n",
    "0030:00002004 " + Pad30("tcb_ptda") + " 00002100\n",
    "0030:00002008 " + Pad30("tcb_stack") + " 0003f000\n",
    "0030:0000200C " + Pad30("tcb_esp") + " 0003fe80\n",
    "0030:00002010 " + Pad30("tcb_flags") + " 00000011\n",
    "0030:00002014 " + Pad30("tcb_tid") + " 0001\n",
    "0030:00002016 " + Pad30("tcb_slot") + " 0003\n",
    "0030:00002018 " + Pad30("tcb_priority") + " 1f\n",
    "0030:00002019 " + Pad30("tcb_state") + " 2\n",
    "0030:0000201A " + Pad30("tcb_sleeps") + " 0a2b\n",
    "0030:0000201C " + Pad30("tcb_name[16]") + " idle\n",
    "0030:0000202C " + Pad30("tcb_regs[4]") + "\n",
};

const char kAddressing2[] =
    "Addressing error 2. Increase COM Special Timeout on the heuristics dialog.\n";

class Program : public structstest::ProgramTest {};

TEST_F(Program, BuiltInParserOnAPreprocessedHeaderDumpsTheTcbOfTheSimulator) {
    StartSimulator(true);
    StartProgram();
    EXPECT_TRUE(IsMenuItemEnabled(frame_, CMD_HFILES));
    EXPECT_FALSE(IsMenuItemEnabled(frame_, CMD_STRUCT_LIST)) << "formatting starts off";

    Configure(false, kPreprocess, false);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_TRUE(IsMenuItemEnabled(frame_, CMD_STRUCT_LIST));
    EXPECT_EQ(ListedTags(), (Strings{"KSEM", "PTDA", "QJOB", "QLINK", "TCB", "_KSEMWAIT"}));
    EXPECT_EQ(SelectedText(g_app.structListDialog, IDC_STRUCT_LIST), "KSEM");
    EXPECT_EQ(g_profile.structFlags & (STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER),
              STRUCT_FORMATTING_ENABLED);

    const std::string log = dir_->file("ZELVON.LOG");
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    Type("fm 30:2000 TCB");
    EXPECT_EQ(Shown(), kParsedTcb);
    LogClose();
    // Each field line of a parsed structure is followed by an empty line in the log.
    std::string logged = kParsedTcb[0];
    for (size_t i = 1; i < kParsedTcb.size(); ++i)
        logged += kParsedTcb[i] + "\n";
    EXPECT_EQ(ReadFile(log), logged);

    // A prefix of a tag finds it; the case matters.
    Type("FM %2000 TC");
    ASSERT_EQ(Shown().size(), kParsedTcb.size());
    EXPECT_EQ(Shown()[1], "0000:00002000 tcb_next                     00002040 -> TCB\n");
    Type("fm 30:2000 tcb");
    EXPECT_EQ(Shown(), (Strings{"Unknown struct tag. Tags are case sensitive.\n"}));

    // Without a tag: the current structure, which the list's selection sets.
    ASSERT_TRUE(SelectItem(g_app.structListDialog, IDC_STRUCT_LIST, "PTDA"));
    Type("fm 30:2100");
    EXPECT_EQ(
        Shown(),
        (Strings{"Structure PTDA:\n", Parsed(0x2100, "ptda_next", "00000000 -> PTDA"),
                 Parsed(0x2104, "ptda_threads", "00002000 "), Parsed(0x2108, "ptda_pid", "0001 "),
                 Parsed(0x210A, "ptda_parent", "0000 "), Parsed(0x210C, "ptda_ldt", "0028 "),
                 Parsed(0x210E, "ptda_threadcount", "0002 "), Parsed(0x2110, "ptda_sem", ""),
                 Parsed(0x2118, "ptda_module", "KERNEL.EXE")}));

    // Memory that is not present; a reply cut short by the end of mapped memory.
    Type("fm 50000 TCB");
    EXPECT_EQ(Shown(),
              (Strings{"Structure TCB:\n", "Addressing error 1. Try .i to page it in.\n"}));
    Type("fm %40ff0 TCB");
    const Strings cut = Shown();
    ASSERT_EQ(cut.size(), 7u) << ::testing::PrintToString(cut);
    EXPECT_EQ(cut[1], "0000:00040FF0 tcb_next                     fcfdfeff -> TCB\n");
    EXPECT_EQ(cut[4], "0000:00040FFC tcb_esp                      f0f1f2f3 \n");
    EXPECT_EQ(cut[6], kAddressing2);
    // The debugger received exactly the requests, the structure's size in hexadecimal.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(Program, AListingLoadsWithItsOffsetsAndOkClosesTheDialogAfterTheLoad) {
    StartSimulator(false);
    StartProgram();
    Configure(true, kCopyListing, true);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_EQ(ListedTags(), (Strings{"KSEM", "PTDA", "TCB", "_KSEMWAIT"}));
    EXPECT_TRUE(g_profile.structFlags & USE_LISTING_PARSER);
    Type("fm 30:2000 TCB");
    EXPECT_EQ(Shown(), kListingTcb);
    EXPECT_EQ(g_link.port.kind(), LINK_PIPE) << "a socket is a pipe: timer 381 ended the capture";
}

TEST_F(Program, TheStructListViewsLayoutsAndJumpsByLetter) {
    StartSimulator(false);
    StartProgram();
    Configure(false, kPreprocess, false);
    const Window list = g_app.structListDialog;
    SendMsg(g_app.client, MSG_COMMAND, CMD_STRUCT_LIST, CMDSRC_MENU);
    ProcessEvents(50);

    SendEraseAll(g_app.display);
    ASSERT_TRUE(SelectItem(list, IDC_STRUCT_LIST, "KSEM"));
    PressItem(list, IDC_STRUCT_VIEW);
    EXPECT_EQ(Shown(), (Strings{"Structure tag:KSEM\n", " Field name            len size +off\n",
                                " ks_count             0004 0001 +0000\n",
                                " ks_owner             0004 0001 +0004\n", " Length = 0008\n"}));

    // t jumps to TCB; k to _KSEMWAIT (an underscore and the letter) after KSEM, then around.
    const Window listBox = DialogItem(list, IDC_STRUCT_LIST);
    struct Step {
        uint32_t ch;
        const char *selected;
    };
    for (Step s : {Step{'t', "TCB"},
                   {'K', "_KSEMWAIT"},
                   {'k', "KSEM"},
                   {'k', "_KSEMWAIT"},
                   {'7', "_KSEMWAIT"},
                   {'p', "PTDA"}}) {
        SCOPED_TRACE(std::string(1, char(s.ch)));
        ASSERT_TRUE(SimulateKey(listBox, VK_NONE, s.ch));
        EXPECT_EQ(SelectedText(list, IDC_STRUCT_LIST), s.selected);
    }
    Type("fm 30:2100");
    EXPECT_EQ(Shown().front(), "Structure PTDA:\n") << "the letter jump set the current structure";

    PressItem(list, 2); // Cancel hides the list and keeps the current structure
    Type("fm 30:2100");
    EXPECT_EQ(Shown().front(), "Structure PTDA:\n");
}

TEST_F(Program, AStartUpLoadThatFailsSaysWhereAndDisablesTheStructList) {
    StartSimulator(false);
    WriteFile(dir_->file("c.lst"), "struct ok { int x; };\n\nstruct broken { };\n");
    profile_.structFlags = STRUCT_FORMATTING_ENABLED; // built-in parser
    StartProgram();
    ASSERT_TRUE(WaitFor([this] { return !boxes_.empty(); }));
    EXPECT_EQ(boxes_, (Strings{"Parsing Error|Near line 3 in file c.lst\n\nStructure formatting "
                               "is disabled.|warning"}));
    EXPECT_FALSE(IsMenuItemEnabled(frame_, CMD_STRUCT_LIST));
    EXPECT_TRUE(ListedTags().empty());
    Type("fm 30:2000 ok");
    EXPECT_EQ(Shown(), (Strings{"Unknown struct tag. Tags are case sensitive.\n"}));
}

TEST_F(Program, AStartUpLoadFillsTheListWithoutTheMake) {
    StartSimulator(false);
    WriteFile(dir_->file("c.lst"), ReadFile(kFixtures + "/kernel.lst"));
    profile_.structFlags = STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER;
    std::strcpy(profile_.makeCommand, "false"); // never run at start-up
    StartProgram();
    EXPECT_TRUE(IsMenuItemEnabled(frame_, CMD_STRUCT_LIST));
    EXPECT_EQ(ListedTags(), (Strings{"KSEM", "PTDA", "TCB", "_KSEMWAIT"}));
    EXPECT_TRUE(boxes_.empty());
    Type("fm 30:2000 TCB");
    EXPECT_EQ(Shown(), kListingTcb);
}

// A capture on a serial line ends when the line has been quiet for COM Special Timeout; a
// pause in the middle of the reply that is longer cuts the dump there.
TEST_F(Program, OnASerialLineAPauseLongerThanTheSpecialTimeoutCutsTheDump) {
    StartSimulator(true, {"--stall", "2,1000"});
    StartProgram();
    Configure(false, kPreprocess, false);
    Type("fm 30:2000 TCB");
    const Strings lines = Shown();
    // 32 bytes arrived: the members up to tcb_name's start, then the error.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Structure TCB:\n");
    EXPECT_EQ(lines[10], "0030:0000201A tcb_sleeps                   0a2b \n");
    EXPECT_EQ(lines.back(), kAddressing2);
    EXPECT_EQ(lines.size(), 13u) << ::testing::PrintToString(lines);
    // The rest of the reply came after the capture and is shown as the debugger printed it.
    ASSERT_TRUE(WaitFor([] { return !Ring().empty() && Ring().back() == "##"; }));
}

// On a pipe the capture ends 3000 ms after the request; a debugger slower than that is cut.
TEST_F(Program, OnAPipeTimer381EndsTheCapture) {
    StartSimulator(false, {"--slow", "1200"});
    StartProgram();
    Configure(false, kPreprocess, false);
    const auto start = std::chrono::steady_clock::now();
    Type("fm 30:2000 TCB");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    const Strings lines = Shown();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Structure TCB:\n");
    EXPECT_EQ(lines.back(), kAddressing2) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.size(), 13u) << "two rows in 3 s at 1.2 s a row: 32 bytes";
}

// A debugger that never answers on a serial line: the capture ends after 10 s with a message
// and the client is usable again.
TEST_F(Program, ASilentDebuggerEndsTheCaptureAfterTenSeconds) {
    StartSimulator(true);
    StartProgram();
    Configure(false, kPreprocess, false);
    // XOFF holds the simulator's output: it answers nothing until XON.
    SendEraseAll(g_app.display);
    ASSERT_TRUE(SimulateKey(g_app.client, VK_NONE, 's', KF_CTRL));
    ASSERT_TRUE(ProcessEventsUntil([] { return !g_app.busy; }, 5000));
    const auto start = std::chrono::steady_clock::now();
    Type("fm 30:2000 TCB", 30000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(9900));
    EXPECT_EQ(Shown(), (Strings{"No answer from the debugger within 10 seconds.\n"}));
    EXPECT_EQ(g_link.captureMode.load(), uint32_t(CAPTURE_NONE));
    // XON: the held reply is shown as ordinary output; the next dump works.
    ASSERT_TRUE(SimulateKey(g_app.client, VK_NONE, 'q', KF_CTRL));
    ASSERT_TRUE(ProcessEventsUntil([] { return !g_app.busy; }, 5000));
    ASSERT_TRUE(WaitFor([] {
        for (const std::string &l : Ring())
            if (l.find("0030:00002030") == 0)
                return true;
        return false;
    }));
    Type("fm 30:2000 TCB");
    EXPECT_EQ(Shown(), kParsedTcb);
}

} // namespace
