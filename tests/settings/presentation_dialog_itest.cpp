// The "Presentation Parameters " dialog on real widgets.
#include "core/display_messages.h"
#include "resources/dialog_ids.h"
#include "settings/presentation_dialog.h"
#include "settings/user_profile.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settingstest;

// The tests open the dialog on a default record, let a script work its two size lists, and then
// check g_profile and the messages that reached a recording window standing in as the display.
// That window is put into g_app before the dialog runs. Its hook notes whether a dialog was active
// when a message came, which shows the order of sending and closing.
class PresentationDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        BuildDefaultProfile(&g_profile, Placement(10, 10, 600, 400));
        g_app.display = display_;
        // What the dialog was doing when the display heard about the new size.
        display_.hook = [this](const Posted &) { dialogOpen_ = ActiveDialog() != 0; };
    }
    uint32_t Presentation(const std::function<void(Window)> &script) {
        return ModalDriver::Drive([] { return RunPresentationDialog(0); }, script);
    }
    // Returns a copy, so each call shows what has arrived up to then.
    std::vector<Posted> DisplayGot() const { return display_.posted(); }

    LiveRecordGuard live_;
    RecordingWindow display_;
    // Starts false, so true proves both that a message came and that a dialog was active at that
    // moment.
    bool dialogOpen_ = false;
};

TEST_F(PresentationDialog, ShowsBothSizes) {
    // Differs from the display's default of 10, so lists bound to the wrong field would show.
    g_profile.printFontSize = 14;
    Presentation([&](Window dlg) {
        EXPECT_EQ(ListItems(dlg, IDC_PRES_DISPLAY_SIZE), Numbers(2, 20, 1));
        EXPECT_EQ(ListItems(dlg, IDC_PRES_PRINT_SIZE), Numbers(2, 20, 1));
        EXPECT_EQ(SelectedText(dlg, IDC_PRES_DISPLAY_SIZE), "10");
        EXPECT_EQ(SelectedText(dlg, IDC_PRES_PRINT_SIZE), "14");
        PressItem(dlg, DID_CANCEL);
    });
}

TEST_F(PresentationDialog, OkSwitchesTheDisplayFontAtOnce) {
    const uint32_t result = Presentation([&](Window dlg) {
        EXPECT_TRUE(SelectItem(dlg, IDC_PRES_DISPLAY_SIZE, "20"));
        EXPECT_TRUE(SelectItem(dlg, IDC_PRES_PRINT_SIZE, "2"));
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(g_profile.displayFontSize, 20);
    EXPECT_EQ(g_profile.printFontSize, 2);
    // Two sizes changed but one message is expected: the display hears of its own font size, not
    // of the printer's. The count is asserted because the next lines index the first entry.
    ASSERT_EQ(DisplayGot().size(), 1u);
    EXPECT_EQ(DisplayGot()[0].msg, Msg(UM_SETFONTSIZE));
    EXPECT_EQ(DisplayGot()[0].mp1, 20u);
    EXPECT_TRUE(dialogOpen_) << "sent before the dialog closed";
}

TEST_F(PresentationDialog, CancelChangesNothing) {
    const uint32_t result = Presentation([&](Window dlg) {
        // Both picks differ from the default 10, so finding 10 afterwards means that Cancel
        // dropped them.
        SelectItem(dlg, IDC_PRES_DISPLAY_SIZE, "3");
        SelectItem(dlg, IDC_PRES_PRINT_SIZE, "4");
        PressItem(dlg, DID_CANCEL);
    });
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(g_profile.displayFontSize, 10);
    EXPECT_EQ(g_profile.printFontSize, 10);
    EXPECT_TRUE(DisplayGot().empty());
}

TEST_F(PresentationDialog, KeepsSizesThatAreNotListed) {
    // 24 and -3 lie outside the listed 2 to 20, so neither list has a selection. OK must then
    // leave the fields alone instead of storing a number made from "no selection".
    g_profile.displayFontSize = 24; // only an edited profile holds such a size
    g_profile.printFontSize = -3;
    Presentation([&](Window dlg) {
        EXPECT_EQ(SelectedText(dlg, IDC_PRES_DISPLAY_SIZE), "<none>");
        EXPECT_EQ(SelectedText(dlg, IDC_PRES_PRINT_SIZE), "<none>");
        PressItem(dlg, DID_OK);
    });
    EXPECT_EQ(g_profile.displayFontSize, 24);
    EXPECT_EQ(g_profile.printFontSize, -3);
    // OK tells the display its size even when nothing was picked; the message carries the kept 24.
    ASSERT_EQ(DisplayGot().size(), 1u);
    EXPECT_EQ(DisplayGot()[0].mp1, 24u);
}

} // namespace
