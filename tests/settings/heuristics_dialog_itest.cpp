// The "Zelvon Heuristics" dialog on real widgets.
#include "resources/dialog_ids.h"
#include "settings/heuristics_dialog.h"
#include "settings/user_profile.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;

// Drives the heuristics dialog modally and compares its controls with g_profile before and after
// OK or Cancel. Each test starts from a freshly built default profile, may change fields first,
// and passes a script that must press a button to end the dialog. Three values are chosen from
// fixed lists, while the delimiters and the minimum command length are typed, so the tests cover
// list contents, length limits, clamping and values that a list does not offer.
class HeuristicsDialog : public ::testing::Test {
  protected:
    void SetUp() override { BuildDefaultProfile(&g_profile, Placement(10, 10, 600, 400)); }
    // Returns the dialog's result: 1 after OK, 2 after Cancel.
    uint32_t Heuristics(const std::function<void(Window)> &script) {
        return ModalDriver::Drive([] { return RunHeuristicsDialog(0); }, script);
    }
    LiveRecordGuard live_;
};

TEST_F(HeuristicsDialog, ShowsTheDefaults) {
    Heuristics([&](Window dlg) {
        const std::vector<std::string> timeouts = ListItems(dlg, IDC_HEUR_COM_TIMEOUT);
        EXPECT_EQ(timeouts, Numbers(2, 18, 2));
        EXPECT_EQ(ListItems(dlg, IDC_HEUR_COM_SPECIAL_TIMEOUT), Numbers(10, 450, 5));
        // From 10 to 450 in steps of 5 gives 440 / 5 + 1 = 89 entries. The literal count checks
        // the list without relying on the Numbers helper.
        EXPECT_EQ(ListItems(dlg, IDC_HEUR_COM_SPECIAL_TIMEOUT).size(), 89u);
        EXPECT_EQ(ListItems(dlg, IDC_HEUR_BUFFER_LENGTH), Numbers(32, 16384, 0, true));
        // Doubling from 32 to 16384 gives ten entries.
        EXPECT_EQ(ListItems(dlg, IDC_HEUR_BUFFER_LENGTH).size(), 10u);
        EXPECT_EQ(SelectedText(dlg, IDC_HEUR_COM_TIMEOUT), "10");
        EXPECT_EQ(SelectedText(dlg, IDC_HEUR_COM_SPECIAL_TIMEOUT), "25");
        EXPECT_EQ(SelectedText(dlg, IDC_HEUR_BUFFER_LENGTH), "512");
        EXPECT_EQ(ItemText(dlg, IDC_HEUR_DELIMITERS), "()=[]{}:.,'\"+-*# ");
        EXPECT_EQ(ItemText(dlg, IDC_HEUR_MIN_COMMAND), "2");
        PressItem(dlg, DID_CANCEL);
    });
}

TEST_F(HeuristicsDialog, OkStoresTheChoices) {
    const std::string delimiters31 = "abcdefghijklmnopqrstuvwxyz()[]!";
    // The string must be exactly at the limit: 26 letters and 5 signs. A longer one would be cut
    // and a shorter one would not test the last place.
    ASSERT_EQ(delimiters31.size(), 31u);
    const uint32_t result = Heuristics([&](Window dlg) {
        // The last entry of each list is chosen, so the largest values must fit their profile
        // fields.
        EXPECT_TRUE(SelectItem(dlg, IDC_HEUR_COM_TIMEOUT, "18"));
        EXPECT_TRUE(SelectItem(dlg, IDC_HEUR_COM_SPECIAL_TIMEOUT, "450"));
        EXPECT_TRUE(SelectItem(dlg, IDC_HEUR_BUFFER_LENGTH, "16384"));
        SetItemText(dlg, IDC_HEUR_DELIMITERS, delimiters31);
        SetItemText(dlg, IDC_HEUR_MIN_COMMAND, "7");
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(g_profile.comTimeout, 18);
    EXPECT_EQ(g_profile.comSpecialTimeout, 450);
    EXPECT_EQ(g_profile.bufferLength, 16384);
    EXPECT_EQ(std::string(g_profile.delimiters), delimiters31);
    EXPECT_EQ(g_profile.minSavedCommandLength, 7u);
}

TEST_F(HeuristicsDialog, LimitsTheDelimitersToThirtyOne) {
    Heuristics([&](Window dlg) {
        SetItemText(dlg, IDC_HEUR_DELIMITERS, std::string(40, '#'));
        // The limit already acts in the control, before OK is pressed.
        EXPECT_EQ(ItemText(dlg, IDC_HEUR_DELIMITERS).size(), 31u);
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(std::string(g_profile.delimiters), std::string(31, '#'));
}

TEST_F(HeuristicsDialog, ClampsTheCommandLength) {
    struct Case {
        const char *typed;
        uint32_t stored;
    };
    // Numbers above 50 become 50 and negative ones 0. An empty text or one that is not wholly a
    // number, such as "4x", leaves the stored value alone.
    const Case cases[] = {
        {"99", 50}, {"50", 50}, {"49", 49}, {"0", 0},    {"1", 1}, {"-5", 0},
        {"", 9},    {"x", 9},   {"4x", 9},  {"123", 12}, // the field takes two characters
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Set again for each case, so that a result of 9 means the old value was kept.
        g_profile.minSavedCommandLength = 9;
        Heuristics([&](Window dlg) {
            SetItemText(dlg, IDC_HEUR_MIN_COMMAND, c.typed);
            PressItem(dlg, DID_OK);
        });
        EXPECT_EQ(g_profile.minSavedCommandLength, c.stored);
    }
}

// 7 is odd, 12 is no multiple of 5 and 1000 is no power of two, so none of them is in its list.
// With nothing selected, OK must leave the field as it is rather than store a default.
TEST_F(HeuristicsDialog, KeepsValuesThatAreNotListed) {
    g_profile.comTimeout = 7;
    g_profile.comSpecialTimeout = 12;
    g_profile.bufferLength = 1000;
    Heuristics([&](Window dlg) {
        EXPECT_EQ(SelectedText(dlg, IDC_HEUR_COM_TIMEOUT), "<none>");
        EXPECT_EQ(SelectedText(dlg, IDC_HEUR_COM_SPECIAL_TIMEOUT), "<none>");
        EXPECT_EQ(SelectedText(dlg, IDC_HEUR_BUFFER_LENGTH), "<none>");
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(g_profile.comTimeout, 7);
    EXPECT_EQ(g_profile.comSpecialTimeout, 12);
    EXPECT_EQ(g_profile.bufferLength, 1000);
}

TEST_F(HeuristicsDialog, CancelChangesNothing) {
    const UserProfileStruct before = g_profile;
    const uint32_t result = Heuristics([&](Window dlg) {
        // All of these are changes that OK would accept, so an unchanged profile is due to Cancel
        // alone.
        SelectItem(dlg, IDC_HEUR_COM_TIMEOUT, "2");
        SetItemText(dlg, IDC_HEUR_DELIMITERS, "");
        SetItemText(dlg, IDC_HEUR_MIN_COMMAND, "40");
        PressItem(dlg, DID_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    // Compares the whole record, so a change to a field the dialog does not show is caught too.
    EXPECT_EQ(std::memcmp(&g_profile, &before, sizeof before), 0);
}

} // namespace
