// The "Program Function Keys" dialog on real widgets: levels, reserved keys, OK and Cancel.
#include "resources/dialog_ids.h"
#include "settings/function_keys_dialog.h"
#include "settings/user_profile.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/text_preferences.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using namespace settingstest;

// Each test runs the dialog on a profile filled with recognizable entries and compares what the
// controls show, and what g_profile holds afterwards, with the expected entries. Run opens the
// modal dialog and hands its window to a script, which ends by pressing OK or Cancel. Edits gather
// in a working copy: a level switch moves the shown rows into it, and OK alone carries it to
// g_profile. Entries are numbered level * 12 + key - 1, with levels 0 to 3 in the order of these
// radio buttons. The last tests load the dialog modeless, to look at the working copy itself.
constexpr uint32_t kLevelRadio[4] = {394, 395, 396, 397};

// Keys count from 1 here, as on the keyboard, while entries in the profile count from 0: TextId(2)
// is the row of F2, which is entry 1 at level 0.
uint32_t TextId(int key) {
    return IDC_FKEY_TEXT_BASE + uint32_t(key);
}
uint32_t EnterId(int key) {
    return IDC_FKEY_ENTER_BASE + uint32_t(key);
}
uint32_t LabelId(int key) {
    return IDC_FKEY_LABEL_BASE + uint32_t(key);
}

// A table in which every entry says where it belongs.
void FillKeys(UserProfileStruct *p) {
    // Entry 29 becomes "level 2 key 6", as 29 / 12 is 2 and 29 % 12 + 1 is 6.
    for (int i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        std::snprintf(p->functionKeys[i].text, sizeof p->functionKeys[i].text, "level %d key %d",
                      i / 12, i % 12 + 1);
        // Every third entry has the flag set, so entries 13 and 29, which tests toggle later,
        // begin at 0.
        p->functionKeys[i].submitWithEnter = i % 3 == 0 ? 1 : 0;
    }
    // Must follow the loop above, which writes a text into the reserved entries too.
    for (int reserved : RESERVED_FUNCTION_KEYS)
        std::strcpy(p->functionKeys[reserved].text, "n/a");
}

class FunctionKeysDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        BuildDefaultProfile(&g_profile, Placement(10, 10, 600, 400));
        FillKeys(&g_profile);
    }
    uint32_t Run(const std::function<void(Window)> &script) {
        return ModalDriver::Drive([] { return RunFunctionKeysDialog(0); }, script);
    }
    // Compares raw bytes, so a change behind a text's terminator counts as a change too.
    bool KeysUnchangedFrom(const UserProfileStruct &before) {
        return std::memcmp(g_profile.functionKeys, before.functionKeys,
                           sizeof before.functionKeys) == 0;
    }
    LiveRecordGuard live_;
};

// The rows a level shows and whether each can be edited.
void ExpectLevelShown(Window dlg, int level) {
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(testing::Message() << "level " << level << " F" << k);
        // Level 3 with F12 gives 3 * 12 + 12 - 1 = 47, the last entry of the last level.
        const int index = level * 12 + k - 1;
        const FunctionKeyEntry &e = g_profile.functionKeys[index];
        EXPECT_EQ(ItemText(dlg, TextId(k)), e.text);
        // Only the low 16 bits decide, so a value such as 0x10000 has to appear unchecked.
        EXPECT_EQ(ItemChecked(dlg, EnterId(k)), (e.submitWithEnter & 0xFFFF) != 0);
        // A reserved key disables its text, its Enter box and its label together.
        const bool editable = !IsReservedFunctionKey(index);
        EXPECT_EQ(IsItemEnabled(dlg, TextId(k)), editable);
        EXPECT_EQ(IsItemEnabled(dlg, EnterId(k)), editable);
        EXPECT_EQ(IsItemEnabled(dlg, LabelId(k)), editable);
    }
}

TEST_F(FunctionKeysDialog, OpensAtLevelNoneWithTheFocusOnF2) {
    const uint32_t result = Run([&](Window dlg) {
        EXPECT_TRUE(ItemChecked(dlg, IDC_FKEY_LEVEL_NONE));
        for (uint32_t id : {395u, 396u, 397u})
            EXPECT_FALSE(ItemChecked(dlg, id));
        // The window system gives the focus once it has activated the dialog.
        WaitFor([] { return FocusWindow() != 0; }, 5000);
        // F1 is reserved and its field disabled, so F2 is the first row that can take the focus.
        EXPECT_EQ(FocusWindow(), DialogItem(dlg, IDC_FKEY_TEXT_BASE + 2));
        ExpectLevelShown(dlg, 0);
        EXPECT_EQ(ItemText(dlg, TextId(1)), "n/a");
        EXPECT_FALSE(IsItemEnabled(dlg, TextId(1)));
        EXPECT_FALSE(IsItemEnabled(dlg, TextId(10)));
        PressItem(dlg, DID_CANCEL);
    });
    EXPECT_EQ(result, 2u);
}

TEST_F(FunctionKeysDialog, EachLevelDisablesItsReservedKeys) {
    struct Case {
        int level;
        std::set<int> reserved;
    };
    // Written out by hand as key numbers, independent of IsReservedFunctionKey: F4 at level 3 is
    // entry 39. The cases stand in level order, so an index into them is also the level.
    const Case cases[] = {{0, {1, 10}}, {1, {}}, {2, {}}, {3, {4, 5, 7, 8, 9, 10, 11}}};
    Run([&](Window dlg) {
        // Visit the levels out of order so each one's rows are set up from scratch.
        for (int order : {3, 1, 0, 2, 3}) {
            const Case &c = cases[order];
            SCOPED_TRACE(c.level);
            PressItem(dlg, kLevelRadio[c.level]);
            EXPECT_TRUE(ItemChecked(dlg, kLevelRadio[c.level]));
            for (int k = 1; k <= 12; ++k)
                EXPECT_EQ(IsItemEnabled(dlg, TextId(k)), c.reserved.count(k) == 0) << "F" << k;
            ExpectLevelShown(dlg, c.level);
        }
        PressItem(dlg, DID_CANCEL);
    });
}

TEST_F(FunctionKeysDialog, EditsSurviveLevelSwitchesAndCancelDropsThem) {
    const UserProfileStruct before = g_profile;
    const uint32_t result = Run([&](Window dlg) {
        PressItem(dlg, kLevelRadio[2]);
        SetItemText(dlg, TextId(6), "ctrl edit");
        PressItem(dlg, EnterId(6));
        PressItem(dlg, kLevelRadio[1]);
        // The same row at level 1 is entry 17; its own text shows that the edit stayed with level
        // 2.
        EXPECT_EQ(ItemText(dlg, TextId(6)), "level 1 key 6");
        PressItem(dlg, kLevelRadio[2]);
        EXPECT_EQ(ItemText(dlg, TextId(6)), "ctrl edit");
        // One press flips the box: entry 29 is level 2 with F6, whose flag began at 0, so the box
        // must now be checked.
        EXPECT_NE(ItemChecked(dlg, EnterId(6)), (before.functionKeys[29].submitWithEnter != 0));
        PressItem(dlg, DID_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    EXPECT_TRUE(KeysUnchangedFrom(before));
}

TEST_F(FunctionKeysDialog, OkStoresEditsOfEveryLevelWhicheverIsShown) {
    // Copied before the dialog runs and then changed in just the edited entries, so the loop at
    // the end also proves that the others were left alone.
    UserProfileStruct expected = g_profile;
    const uint32_t result = Run([&](Window dlg) {
        PressItem(dlg, kLevelRadio[1]);
        SetItemText(dlg, TextId(2), "shift edit");
        PressItem(dlg, EnterId(2)); // entry 13 had 0: now on
        // The switch is what moves the Shift edits into the working copy; the Alt edit below is
        // still only in its field when OK is pressed.
        PressItem(dlg, kLevelRadio[3]);
        SetItemText(dlg, TextId(12), "alt edit");
        PressItem(dlg, DID_OK); // while level Alt is shown
    });
    EXPECT_EQ(result, 1u);
    std::strcpy(expected.functionKeys[13].text, "shift edit");
    expected.functionKeys[13].submitWithEnter = 1;
    // Level 3 with F12 is entry 47. Its Enter box was not pressed, so its flag stays as filled.
    std::strcpy(expected.functionKeys[47].text, "alt edit");
    for (int i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(g_profile.functionKeys[i].text, expected.functionKeys[i].text);
        EXPECT_EQ(g_profile.functionKeys[i].submitWithEnter,
                  expected.functionKeys[i].submitWithEnter);
    }
}

TEST_F(FunctionKeysDialog, TextsAreStoredUpToNinetySevenCharacters) {
    struct Case {
        size_t typed, shown, stored;
    };
    // The field takes 98 characters but the record keeps 97, so with 98 typed all are shown and
    // the last is dropped on OK.
    const Case cases[] = {{97, 97, 97}, {98, 98, 97}, {120, 98, 97}, {0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed(c.typed, 'k');
        Run([&](Window dlg) {
            SetItemText(dlg, TextId(3), typed);
            EXPECT_EQ(ItemText(dlg, TextId(3)).size(), c.shown);
            PressItem(dlg, DID_OK);
        });
        // F3 at level 0 is entry 2. The profile carries over from case to case, so the empty text
        // at the end also proves that OK clears what was stored before.
        EXPECT_EQ(std::string(g_profile.functionKeys[2].text), typed.substr(0, c.stored));
    }
}

// In UTF-8 the field holds at most 98 bytes and the record keeps 97 of them: what is cut is
// cut on a whole character. In Latin-1 a character is a byte, as before.
TEST_F(FunctionKeysDialog, TextsInUtf8AreKeptAsWholeCharacters) {
    testkit::UiFollowsPreferences ui;
    auto times = [](const char *s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        const char *name;
        uint32_t encoding;
        std::string typed, shown, stored;
    };
    // Sixty two-byte letters are 120 bytes: the field keeps 49 of them, 98 bytes, and the record
    // 48, 96 bytes, because half a letter may not fill byte 97. Of the three-byte signs 32 make 96
    // bytes, and a 33rd would need 99, beyond both limits.
    const Case cases[] = {
        {"two-byte letters beyond the field", ENCODING_UTF8, times("\u00fc", 60),
         times("\u00fc", 49), times("\u00fc", 48)},
        {"97 bytes fit the record", ENCODING_UTF8, times("\u00fc", 48) + "k",
         times("\u00fc", 48) + "k", times("\u00fc", 48) + "k"},
        {"three-byte signs", ENCODING_UTF8, times("\u2713", 40), times("\u2713", 32),
         times("\u2713", 32)},
        {"Latin-1", ENCODING_LATIN1, std::string(120, '\xfc'), std::string(98, '\xfc'),
         std::string(97, '\xfc')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testkit::UseTextChoices text({c.encoding});
        Run([&](Window dlg) {
            SetItemText(dlg, TextId(3), c.typed);
            EXPECT_EQ(ItemText(dlg, TextId(3)), c.shown);
            PressItem(dlg, DID_OK);
        });
        EXPECT_EQ(std::string(g_profile.functionKeys[2].text), c.stored);
    }
}

TEST_F(FunctionKeysDialog, TheEnterFlagIsShownFromItsLowHalfAndStoredAsOneOrZero) {
    g_profile.functionKeys[1].submitWithEnter = 0x10000; // low half clear: off
    g_profile.functionKeys[2].submitWithEnter = 0x10001; // low half set: on
    // Any value in the low half counts as on, but OK writes it back as 1.
    g_profile.functionKeys[3].submitWithEnter = 7;
    Run([&](Window dlg) {
        EXPECT_FALSE(ItemChecked(dlg, EnterId(2)));
        EXPECT_TRUE(ItemChecked(dlg, EnterId(3)));
        EXPECT_TRUE(ItemChecked(dlg, EnterId(4)));
        PressItem(dlg, DID_OK);
    });
    // None of these boxes was pressed: OK rewrites the flags of rows nobody edited as well.
    EXPECT_EQ(g_profile.functionKeys[1].submitWithEnter, 0u);
    EXPECT_EQ(g_profile.functionKeys[2].submitWithEnter, 1u);
    EXPECT_EQ(g_profile.functionKeys[3].submitWithEnter, 1u);
}

TEST_F(FunctionKeysDialog, ReservedKeysKeepTheirTexts) {
    // Entries 0 and 44 are both reserved; 44 is 3 * 12 + 9 - 1, F9 at level 3. Texts other than
    // "n/a" would reveal a store that puts a fixed text there.
    std::strcpy(g_profile.functionKeys[0].text, "kept by F1");
    std::strcpy(g_profile.functionKeys[44].text, "kept by Alt+F9");
    Run([&](Window dlg) {
        // Showing level 3 sends both levels that have reserved keys through the controls before
        // OK.
        PressItem(dlg, kLevelRadio[3]);
        PressItem(dlg, DID_OK);
    });
    EXPECT_STREQ(g_profile.functionKeys[0].text, "kept by F1");
    EXPECT_STREQ(g_profile.functionKeys[9].text, "n/a");
    EXPECT_STREQ(g_profile.functionKeys[44].text, "kept by Alt+F9");
}

TEST_F(FunctionKeysDialog, AnUnterminatedStoredTextIsShownWithinItsArray) {
    // Fills the array to its last byte, leaving no terminator for a reader to stop at.
    std::memset(g_profile.functionKeys[4].text, 'u', sizeof g_profile.functionKeys[4].text);
    Run([&](Window dlg) {
        EXPECT_EQ(ItemText(dlg, TextId(5)), std::string(98, 'u'));
        PressItem(dlg, DID_OK);
    });
    // Reading this as a string relies on OK having put a terminator after 97 characters.
    EXPECT_EQ(std::string(g_profile.functionKeys[4].text), std::string(97, 'u'));
}

// The same procedure on a modeless copy of the dialog, to look at its working copy.
class FunctionKeysDialogState_ : public FunctionKeysDialog {
  protected:
    void SetUp() override {
        // The profile has to be filled first, because the dialog takes its working copy when it is
        // loaded.
        FunctionKeysDialog::SetUp();
        // The procedure works on state_ through this pointer, so the tests see its level and
        // working copy directly.
        dlg_ = LoadDialog(0, DLG_FUNCTION_KEYS, FKEYSDLGPROC, reinterpret_cast<MsgParam>(&state_));
        ASSERT_NE(dlg_, Window(0));
    }
    // The dialog goes before state_ does, since its procedure was given a pointer to it.
    void TearDown() override { DestroyWindow(dlg_); }
    FunctionKeysDialogState state_;
    Window dlg_ = 0;
};

TEST_F(FunctionKeysDialogState_, ClickingTheShownLevelDoesNotReadTheControls) {
    ASSERT_TRUE(state_.working);
    SetItemText(dlg_, TextId(4), "not yet stored");
    // Level 0 is already shown, so this press neither stores the rows nor loads them again: the
    // working copy keeps the old text and the field the typed one.
    PressItem(dlg_, kLevelRadio[0]);
    EXPECT_EQ(state_.level, 0);
    EXPECT_STREQ((*state_.working)[3].text, "level 0 key 4");
    EXPECT_EQ(ItemText(dlg_, TextId(4)), "not yet stored");
    // A real switch does read them.
    PressItem(dlg_, kLevelRadio[1]);
    EXPECT_EQ(state_.level, 1);
    EXPECT_STREQ((*state_.working)[3].text, "not yet stored");
}

TEST_F(FunctionKeysDialogState_, TheWorkingCopyLivesUntilOkOrCancel) {
    // 1 is OK and 2 is Cancel; both must release the working copy.
    for (uint32_t button : {1u, 2u}) {
        SCOPED_TRACE(button);
        // A second dialog with its own state, apart from the one the fixture has open.
        FunctionKeysDialogState state;
        const Window dlg =
            LoadDialog(0, DLG_FUNCTION_KEYS, FKEYSDLGPROC, reinterpret_cast<MsgParam>(&state));
        ASSERT_TRUE(state.working);
        EXPECT_EQ(std::memcmp(state.working->data(), g_profile.functionKeys,
                              sizeof g_profile.functionKeys),
                  0);
        PressItem(dlg, button);
        EXPECT_FALSE(state.working);
        // A second press finds nothing to store and changes nothing.
        const UserProfileStruct before = g_profile;
        // After OK the profile in before already holds the stored entries, so this checks the
        // second press alone.
        PressItem(dlg, DID_OK);
        EXPECT_TRUE(KeysUnchangedFrom(before));
        DestroyWindow(dlg);
    }
}

TEST_F(FunctionKeysDialogState_, LoadAndStoreMessagesWorkOnTheNamedLevel) {
    SendMsg(dlg_, UM_FKEYLOAD, 2, 0);
    EXPECT_EQ(ItemText(dlg_, TextId(7)), "level 2 key 7");
    SetItemText(dlg_, TextId(7), "stored to level 2");
    SendMsg(dlg_, UM_FKEYSTORE, 2, 0);
    // Entry 30 is 2 * 12 + 7 - 1: the level comes from the message and not from the radio button
    // that is set.
    EXPECT_STREQ((*state_.working)[30].text, "stored to level 2");
    // The same row at level 0 must not have received the text.
    EXPECT_STREQ((*state_.working)[6].text, "level 0 key 7");
    // Levels outside 0..3 are ignored.
    SendMsg(dlg_, UM_FKEYSTORE, 4, 0);
    // Level 4 would begin at entry 48, past the last one, and -1 lies before the first; the field
    // keeping its text shows that nothing was loaded.
    SendMsg(dlg_, UM_FKEYLOAD, MsgParam(-1), 0);
    EXPECT_EQ(ItemText(dlg_, TextId(7)), "stored to level 2");
}

} // namespace
