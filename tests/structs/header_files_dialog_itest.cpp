// The "Configure H Files" dialog on real widgets, its make and load served by an engine
// thread that runs the engine's own handlers: the store rules, the Apply and OK sequences,
// the three alerts and the state of menu item 341.
#include "structs/header_files_dialog.h"

#include "app/command_line.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "platform/os/fault_guard.h"
#include "platform/os/thread.h"
#include "platform/testing/test_input.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/layout_loading.h"
#include "structs/layout_model.h"
#include "structs/struct_list.h"
#include "structs/struct_list_dialog.h"
#include "tests/settings/settings_test_support.h"
#include "tests/structs/header_load_fixture.h"
#include "tests/support/test_engine.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;
using Strings = std::vector<std::string>;

// Each test plays the user inside one modal run of the dialog and then reads what is left: the
// result code, g_profile, the requests counted by engine_ and the alerts logged in desk_. The
// frame, the client and the struct list window are shared by the whole suite, so a test that
// changes them has to put them back unless SetUp does.
class HFiles : public structstest::HeaderLoadTest {
  protected:
    void SetUp() override {
        g_app.client = s_client;
        // The base SetUp sets neither busy nor the client. A busy count left by an earlier test
        // would keep PressAndWait from seeing the dialog as idle.
        g_app.busy = 0;
        HeaderLoadTest::SetUp();
        // The tags are declared as b, then a, so a list that reads a, b shows that it is sorted
        // and not in file order.
        WriteFile(dir_.file("good.i"), "struct b { int x; };\nstruct a { char c; };\n");
        WriteFile(dir_.file("bad.i"), "struct a { int x; };\n\nstruct p { };\n");
    }
    void TearDown() override {
        HeaderLoadTest::TearDown();
        g_app.busy = 0;
    }
    // Runs the script against the open dialog and returns the dialog's result: 2 after Cancel, 1
    // when OK, or an Apply that closes it, ended the run. The script has to close the dialog
    // itself.
    uint32_t Run(const std::function<void(Window)> &script) {
        return ModalDriver::Drive([] { return RunHeaderFilesDialog(s_frame); }, script);
    }
    // Presses Apply or OK and serves the loop until the dialog is idle or closed again.
    static void PressAndWait(Window dlg, uint32_t button) {
        PressItem(dlg, button);
        // Being enabled is not enough to count as idle, since busy must have dropped to 0 as well.
        // The first half of the condition covers a dialog that closed, whose handle must not be
        // asked for its state.
        ASSERT_TRUE(WaitFor(
            [dlg] { return ActiveDialog() != dlg || (IsWindowEnabled(dlg) && !g_app.busy); }));
    }
    static void Fill(Window dlg, bool on, bool listing, const std::string &make,
                     const std::string &output) {
        SetItemCheck(dlg, IDC_HF_ENABLE, on);
        // The radio is pressed, not just checked as the box above is, so that the dialog's own
        // handling of the parser choice runs and greys or ungreys the integer size.
        PressItem(dlg, listing ? IDC_HF_LISTING : IDC_HF_BUILTIN);
        SetItemText(dlg, IDC_HF_MAKE_COMMAND, make);
        SetItemText(dlg, IDC_HF_MAKE_OUTPUT, output);
    }
    bool StructListMenu() const { return IsMenuItemEnabled(s_frame, CMD_STRUCT_LIST); }

    // The make and load requests the engine served.
    int Makes() { return int(engine_.record().count(UM_STARTMAKE)); }
    int Loads() { return int(engine_.record().count(UM_PARSEHEADERS)); }
};

TEST_F(HFiles, OpensOnTheSettingsAndGreysTheIntegerSizeForListings) {
    struct Case {
        const char *name;
        uint32_t flags;
        int32_t integerSize;
        bool int2, int4, listing, sizeEnabled;
        int32_t storedSize;
    };
    // The last column is the size expected in the record after Cancel. In the third row a stored 3
    // becomes 4 merely by opening the dialog.
    const Case cases[] = {
        {"listing, size 2", STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER, 2, true, false, true,
         false, 2},
        {"built-in, size 4", 0, 4, false, true, false, true, 4},
        {"another size reads as 4", 0, 3, false, true, false, true, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_profile.structFlags = c.flags;
        g_profile.integerSize = c.integerSize;
        std::strcpy(g_profile.makeCommand, "make -f kernel.mk");
        std::strcpy(g_profile.makeOutputFile, "kernel.i");
        Run([&](Window dlg) {
            EXPECT_EQ(ItemText(dlg, IDC_HF_MAKE_COMMAND), "make -f kernel.mk");
            EXPECT_EQ(ItemText(dlg, IDC_HF_MAKE_OUTPUT), "kernel.i");
            EXPECT_EQ(ItemChecked(dlg, IDC_HF_ENABLE), (c.flags & STRUCT_FORMATTING_ENABLED) != 0);
            EXPECT_EQ(ItemChecked(dlg, IDC_HF_INT2), c.int2);
            EXPECT_EQ(ItemChecked(dlg, IDC_HF_INT4), c.int4);
            EXPECT_EQ(ItemChecked(dlg, IDC_HF_LISTING), c.listing);
            EXPECT_EQ(ItemChecked(dlg, IDC_HF_BUILTIN), !c.listing);
            for (uint32_t id : {IDC_HF_INT2, IDC_HF_INT4, IDC_HF_INTSIZE_GROUP})
                EXPECT_EQ(IsItemEnabled(dlg, id), c.sizeEnabled);
            // Either radio of the parser greys or ungreys the integer size.
            PressItem(dlg, c.listing ? IDC_HF_BUILTIN : IDC_HF_LISTING);
            // The other parser was just pressed, so the state must be the reverse of the opening
            // one: the listing row starts greyed and ends enabled, the built-in rows the other way
            // round.
            EXPECT_EQ(IsItemEnabled(dlg, IDC_HF_INT4), !c.sizeEnabled);
            PressItem(dlg, IDC_HF_CANCEL);
        });
        EXPECT_EQ(g_profile.integerSize, c.storedSize);
        EXPECT_EQ(Makes() + Loads(), 0);
    }
}

TEST_F(HFiles, ApplyRunsTheMakeThenTheLoadAndEnablesTheStructList) {
    // The scratch directory has no out.i until this command copies it, so the load can only
    // succeed if the make has finished first.
    const std::string make = "cp " + dir_.file("good.i") + " " + dir_.file("out.i");
    const uint32_t result = Run([&](Window dlg) {
        Fill(dlg, true, false, "  " + make + " \t", dir_.file("out.i"));
        PressItem(dlg, IDC_HF_INT2);
        PressItem(dlg, IDC_HF_APPLY);
        // These checks come before WaitFor serves the loop, while the request is still
        // outstanding.
        EXPECT_FALSE(IsWindowEnabled(dlg));
        EXPECT_EQ(g_app.busy.load(), 1u);
        EXPECT_FALSE(StructListMenu()) << "disabled until the load has reported";
        PressItem(dlg, IDC_HF_CANCEL); // refused while the engine works
        EXPECT_EQ(ActiveDialog(), dlg);
        ASSERT_TRUE(WaitFor([dlg] { return IsWindowEnabled(dlg) && !g_app.busy; }));
        EXPECT_TRUE(IsItemEnabled(dlg, IDC_HF_INT2));
        EXPECT_TRUE(StructListMenu());
        EXPECT_EQ(ActiveDialog(), dlg) << "Apply leaves the dialog open";
        PressItem(dlg, IDC_HF_CANCEL);
    });
    // Cancel decides the result even though Apply has already stored the settings and loaded the
    // layouts.
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(Makes(), 1);
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(std::string(g_profile.makeCommand), make) << "stored trimmed; Cancel keeps it";
    // Masking both flags checks two things at once: formatting is on and the listing parser is
    // off.
    EXPECT_EQ(g_profile.structFlags & (STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER),
              STRUCT_FORMATTING_ENABLED);
    EXPECT_EQ(g_profile.integerSize, 2);
    EXPECT_EQ(Listed(), (Strings{"a", "b"}));
    EXPECT_TRUE(desk_.boxes.empty());
}

TEST_F(HFiles, AnEmptyMakeCommandLoadsAtOnceAndOkClosesAfterTheLoad) {
    const uint32_t result = Run([&](Window dlg) {
        Fill(dlg, true, false, "", dir_.file("good.i"));
        PressAndWait(dlg, IDC_HF_OK);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(Loads(), 1);
    EXPECT_TRUE(StructListMenu());
    EXPECT_EQ(Listed(), (Strings{"a", "b"}));
    EXPECT_EQ(g_app.busy.load(), 0u);
}

TEST_F(HFiles, AFailingMakeShowsItsStatusAndLoadsNothing) {
    const uint32_t result = Run([&](Window dlg) {
        // The output file exists and would parse, so a missing load can only be due to the make's
        // exit status.
        Fill(dlg, true, false, "exit 3", dir_.file("good.i"));
        PressAndWait(dlg, IDC_HF_OK);
        EXPECT_EQ(ActiveDialog(), dlg)
            << "after a failed make the dialog stays open, even after OK";
        // The OK stays pressed: a later Apply closes the dialog once its load has reported.
        SetItemText(dlg, IDC_HF_MAKE_COMMAND, "true");
        PressAndWait(dlg, IDC_HF_APPLY);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(desk_.events, (Strings{"alarm 0", "box Error result 3 running the make."}));
    EXPECT_EQ(desk_.boxes, (Strings{"Zelvon|Error result 3 running the make."}));
    // Both commands reached the engine, "exit 3" and then "true", but only the second was followed
    // by a load.
    EXPECT_EQ(Makes(), 2);
    EXPECT_EQ(Loads(), 1);
    EXPECT_TRUE(StructListMenu());
}

TEST_F(HFiles, AFailingLoadSaysWhereAndLeavesTheStructListEmptyAndDisabled) {
    // Earlier layouts are in the list, and stay in the tables, but can no longer be chosen.
    hLoadKeywords();
    ASSERT_EQ(ParseHeaderText("struct old { int x; };"), 1);
    FillStructList();
    ASSERT_EQ(Listed(), Strings{"old"});
    const uint32_t result = Run([&](Window dlg) {
        Fill(dlg, true, false, "", dir_.file("bad.i"));
        PressAndWait(dlg, IDC_HF_APPLY);
        EXPECT_EQ(ActiveDialog(), dlg);
        // A file that is missing: the line shown is what the counter held.
        SetItemText(dlg, IDC_HF_MAKE_OUTPUT, dir_.file("missing.i"));
        // The missing file yields no lines of its own, so its alert repeats the 3 left by bad.i.
        PressAndWait(dlg, IDC_HF_OK);
    });
    EXPECT_EQ(result, 1u) << "OK closes once the load reported, whatever its result";
    EXPECT_EQ(desk_.boxes,
              (Strings{"Parsing Error|Near line 3 in file " + dir_.file("bad.i") + "\n",
                       "Parsing Error|Near line 3 in file " + dir_.file("missing.i") + "\n"}));
    EXPECT_FALSE(StructListMenu());
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(g_currentStruct.load(), nullptr);
}

TEST_F(HFiles, AnEmptyOutputFileNameIsRefusedTwiceByOk) {
    // Starts with the listing parser set and formatting off, the opposite of what Fill chooses, so
    // the checks below can tell a stored value from an untouched one.
    g_profile.structFlags = USE_LISTING_PARSER;
    const uint32_t result = Run([&](Window dlg) {
        Fill(dlg, true, false, "make", "   ");
        PressItem(dlg, IDC_HF_OK);
        EXPECT_EQ(ActiveDialog(), dlg);
        EXPECT_TRUE(IsWindowEnabled(dlg));
        PressItem(dlg, IDC_HF_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    // A single press of OK raises the alert twice. The three blanks in the field count as an empty
    // name because the text is trimmed.
    EXPECT_EQ(desk_.boxes, (Strings{"Zelvon|Need a make output file name.",
                                    "Zelvon|Need a make output file name."}));
    // The flag and the empty name are stored; the parser choice and the size are not.
    EXPECT_TRUE(g_profile.structFlags & STRUCT_FORMATTING_ENABLED);
    EXPECT_TRUE(g_profile.structFlags & USE_LISTING_PARSER);
    EXPECT_STREQ(g_profile.makeOutputFile, "");
    EXPECT_STREQ(g_profile.makeCommand, "make");
    EXPECT_FALSE(StructListMenu());
    EXPECT_EQ(Makes() + Loads(), 0);
}

TEST_F(HFiles, FormattingTurnedOffRunsNothing) {
    // The list is shown and the flag set beforehand, so that hiding the one and clearing the other
    // can be observed.
    ShowWindow(s_list, true);
    g_profile.structFlags = STRUCT_FORMATTING_ENABLED;
    std::strcpy(g_profile.makeCommand, "keep me");
    EXPECT_EQ(Run([&](Window dlg) {
                  Fill(dlg, false, true, "changed", "changed.i");
                  PressItem(dlg, IDC_HF_OK);
              }),
              1u);
    EXPECT_FALSE(g_profile.structFlags & STRUCT_FORMATTING_ENABLED);
    EXPECT_STREQ(g_profile.makeCommand, "keep me") << "nothing else is stored";
    EXPECT_FALSE(StructListMenu());
    EXPECT_FALSE(WindowVisible(s_list)) << "OK hides the struct list";

    // Apply with formatting off closes the dialog too, but leaves the struct list shown.
    ShowWindow(s_list, true);
    // The OK run above left the item disabled; without enabling it again the check after Apply
    // would pass whatever Apply did.
    EnableMenuItem(s_frame, CMD_STRUCT_LIST, true);
    EXPECT_EQ(Run([&](Window dlg) {
                  Fill(dlg, false, false, "", "x");
                  PressItem(dlg, IDC_HF_APPLY);
              }),
              1u);
    EXPECT_TRUE(WindowVisible(s_list));
    EXPECT_FALSE(StructListMenu());
    EXPECT_EQ(Makes() + Loads(), 0);
    // The list window outlives this test, so it is hidden again for the ones that follow.
    ShowWindow(s_list, false);
}

TEST_F(HFiles, TheFieldsHoldNoMoreThanTheSettingsStore) {
    const std::string longName(300, 'n');
    Run([&](Window dlg) {
        Fill(dlg, true, false, std::string(300, 'm'), longName);
        // Fill offers 300 characters to each field and the entry fields keep the first 259, so the
        // cut happens while editing, before anything is stored.
        EXPECT_EQ(ItemText(dlg, IDC_HF_MAKE_COMMAND).size(), 259u);
        EXPECT_EQ(ItemText(dlg, IDC_HF_MAKE_OUTPUT).size(), 259u);
        PressItem(dlg, IDC_HF_CANCEL);
    });
}

} // namespace
