// The "Preferences" dialog on real widgets: every dialect listed with the current one chosen,
// the hint of the prompt seen last, OK storing the choice and Cancel keeping the old one.
#include "resources/dialog_ids.h"
#include "settings/preferences.h"
#include "settings/preferences_dialog.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;

// Opens the dialog through RunPreferencesDialog on a ModalDriver that hands the open window to a
// script, then checks what the lists and labels show and what is stored once it closes. A test
// sets any non-default preference first and then calls Run; its script reads the items, may pick
// new rows, and ends by pressing OK or Cancel. The result and the fields of g_preferences are
// looked at only after that. g_preferences is shared by the whole program, so the fixture resets
// it before and after each test and no choice leaks into the next one.
class PreferencesDialog : public ::testing::Test {
  protected:
    void SetUp() override { ResetPreferences(); }
    void TearDown() override { ResetPreferences(); }
    // The lambda captures the pointer, not the text, so the prompt must live until Drive returns;
    // the literals passed here do. The tests see 1 come back after OK and 2 after Cancel.
    uint32_t Run(const char *prompt, const std::function<void(Window)> &script) {
        return ModalDriver::Drive([prompt] { return RunPreferencesDialog(0, prompt); }, script);
    }
};

TEST_F(PreferencesDialog, ListsTheDialectsAndShowsTheHint) {
    // Stored before the dialog opens, and different from both the default and the debugger the
    // prompt names. Selecting row 0, or following the kdb prompt, would therefore fail the check
    // of the selected text.
    g_preferences.dumpDialect = DIALECT_GDB;
    const uint32_t result = Run("[0]kdb> ", [](Window dlg) {
        // Whole vectors are compared, so number, order and wording of the rows all count. The
        // order is that of the stored values: "gdb" has index 5 in the preference table and is row
        // 5 here, counted from 0.
        EXPECT_EQ(ListItems(dlg, IDC_PREF_DUMP_DIALECT),
                  (std::vector<std::string>{"Classic: db ADDR lLEN", "kdb: mdr ADDR COUNT",
                                            "kdb: md1cCOUNT ADDR",
                                            "QEMU monitor, physical: xp /COUNTxb ADDR",
                                            "QEMU monitor, virtual: x /COUNTxb ADDR",
                                            "gdb: x/COUNTxb ADDR", "U-Boot: md.b ADDR COUNT"}));
        EXPECT_EQ(SelectedText(dlg, IDC_PREF_DUMP_DIALECT), "gdb: x/COUNTxb ADDR")
            << "the prompt does not choose";
        // The expected text comes from DialectHint itself, so this checks that the dialog passes
        // the prompt on; the wording is pinned by the PreferencesHint tests.
        EXPECT_EQ(ItemText(dlg, IDC_PREF_PROMPT_HINT), DialectHint("[0]kdb> "));
        PressItem(dlg, DID_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(g_preferences.dumpDialect.load(), uint32_t(DIALECT_GDB));
}

TEST_F(PreferencesDialog, OkStoresTheChoice) {
    const uint32_t result = Run("", [](Window dlg) {
        EXPECT_EQ(ItemText(dlg, IDC_PREF_PROMPT_HINT), "No prompt seen yet.");
        // The reset left the classic dialect, row 0, so picking the last row, 6, makes a stored
        // choice differ from an untouched one.
        EXPECT_TRUE(SelectItem(dlg, IDC_PREF_DUMP_DIALECT, "U-Boot: md.b ADDR COUNT"));
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(g_preferences.dumpDialect.load(), uint32_t(DIALECT_UBOOT));
}

} // namespace

namespace {

// The link's and the received text's lists: their choices in order, the current one chosen,
// and OK storing what was picked in each.
TEST_F(PreferencesDialog, TheLinkAndTextListsShowAndStoreTheirChoices) {
    // The one list here that starts off its default: index 1 must select the second row, while the
    // other five show their first.
    g_preferences.timestamps = TIMES_ON;
    const uint32_t result = Run("", [](Window dlg) {
        EXPECT_EQ(ListItems(dlg, IDC_PREF_REOPEN),
                  (std::vector<std::string>{"Reopen it when it is back", "Leave it closed"}));
        EXPECT_EQ(ListItems(dlg, IDC_PREF_TIMES),
                  (std::vector<std::string>{"No times", "Local time of its first byte"}));
        EXPECT_EQ(ListItems(dlg, IDC_PREF_ESCAPES),
                  (std::vector<std::string>{"Colours shown, the rest taken out",
                                            "Taken out of the text", "Shown as received"}));
        EXPECT_EQ(ListItems(dlg, IDC_PREF_ENCODING),
                  (std::vector<std::string>{"UTF-8", "Latin-1, a byte a character"}));
        EXPECT_EQ(
            ListItems(dlg, IDC_PREF_LONG_LINES),
            (std::vector<std::string>{"Wrapped onto the next rows", "Cut at the window's edge"}));
        EXPECT_EQ(ListItems(dlg, IDC_PREF_RETURN),
                  (std::vector<std::string>{"Back to the start of the line", "Dropped"}));
        EXPECT_EQ(SelectedText(dlg, IDC_PREF_REOPEN), "Reopen it when it is back");
        EXPECT_EQ(SelectedText(dlg, IDC_PREF_TIMES), "Local time of its first byte");
        EXPECT_EQ(SelectedText(dlg, IDC_PREF_ESCAPES), "Colours shown, the rest taken out");
        EXPECT_EQ(SelectedText(dlg, IDC_PREF_ENCODING), "UTF-8");
        EXPECT_EQ(SelectedText(dlg, IDC_PREF_LONG_LINES), "Wrapped onto the next rows");
        EXPECT_EQ(SelectedText(dlg, IDC_PREF_RETURN), "Back to the start of the line");
        EXPECT_EQ(ItemText(dlg, IDC_PREF_REOPEN_LABEL), "When the link drops");
        EXPECT_EQ(ItemText(dlg, IDC_PREF_TIMES_LABEL), "Received lines");
        EXPECT_EQ(ItemText(dlg, IDC_PREF_ESCAPES_LABEL), "Escape sequences");
        EXPECT_EQ(ItemText(dlg, IDC_PREF_ENCODING_LABEL), "Text encoding");
        EXPECT_EQ(ItemText(dlg, IDC_PREF_LONG_LINES_LABEL), "Long lines");
        EXPECT_EQ(ItemText(dlg, IDC_PREF_RETURN_LABEL), "Carriage return");
        // Each pick leaves the row that was selected: five lists move off their defaults and the
        // times go from index 1 back to 0. A list that OK failed to store would keep its old value
        // and show up below.
        EXPECT_TRUE(SelectItem(dlg, IDC_PREF_REOPEN, "Leave it closed"));
        EXPECT_TRUE(SelectItem(dlg, IDC_PREF_TIMES, "No times"));
        EXPECT_TRUE(SelectItem(dlg, IDC_PREF_ESCAPES, "Shown as received"));
        EXPECT_TRUE(SelectItem(dlg, IDC_PREF_ENCODING, "Latin-1, a byte a character"));
        EXPECT_TRUE(SelectItem(dlg, IDC_PREF_LONG_LINES, "Cut at the window's edge"));
        EXPECT_TRUE(SelectItem(dlg, IDC_PREF_RETURN, "Dropped"));
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(g_preferences.reopenLink.load(), uint32_t(REOPEN_OFF));
    EXPECT_EQ(g_preferences.timestamps.load(), uint32_t(TIMES_OFF));
    EXPECT_EQ(g_preferences.escapeSequences.load(), uint32_t(ESCAPES_RAW));
    EXPECT_EQ(g_preferences.encoding.load(), uint32_t(ENCODING_LATIN1));
    EXPECT_EQ(g_preferences.longLines.load(), uint32_t(LONG_LINES_CUT));
    EXPECT_EQ(g_preferences.carriageReturn.load(), uint32_t(CR_DROP));
    // This list was not touched, so OK must leave it at classic while the six others change.
    EXPECT_EQ(g_preferences.dumpDialect.load(), uint32_t(DIALECT_CLASSIC)) << "left as it was";
}

} // namespace
