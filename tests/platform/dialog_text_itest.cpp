// Every dialog of the resources and the alerts' message boxes, built on the offscreen
// platform at the default font (and at a smaller and a larger one): no caption, label or
// button text is cut short, and fitting the texts keeps every control's id, text and order.
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/templates.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "tests/support/recording_window.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testkit::RecordingWindow;
using testkit::WaitFor;

MsgResult PlainDialogProc(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    return DefaultDialogProc(dlg, msg, mp1, mp2);
}

std::string Shown(const char *templateText) {
    std::string s = templateText ? templateText : "";
    std::erase(s, '~');
    return s;
}

std::string Where(const DialogControlView &c) {
    return "control " + std::to_string(c.id) + " \"" + c.text + "\" (" +
           std::to_string(c.rect.left) + "," + std::to_string(c.rect.bottom) + " to " +
           std::to_string(c.rect.right) + "," + std::to_string(c.rect.top) + ")";
}

bool Overlap(const Rect &a, const Rect &b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}
bool Inside(const Rect &inner, const Rect &outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

void ExpectTextsFit(const DialogView &v) {
    EXPECT_LE(v.captionWidth, v.width) << "the caption \"" << v.caption << "\" is cut short";
    for (const DialogControlView &c : v.controls) {
        if (c.text.empty())
            continue;
        EXPECT_LE(c.textWidth, c.roomWidth) << Where(c) << " is cut short";
        EXPECT_LE(c.textHeight, c.roomHeight) << Where(c) << " is cut off below";
    }
}

// Builds the dialog as the program does, shows it and looks at what is drawn where.
DialogView ShownDialog(const DialogTemplate &t, Window owner) {
    DialogView v;
    Window dlg = LoadDialog(owner, t.id, PlainDialogProc, 0);
    EXPECT_NE(dlg, 0u);
    if (!dlg)
        return v;
    ShowWindow(dlg, true);
    ProcessEvents(20);
    EXPECT_TRUE(InspectDialog(dlg, &v));
    DestroyWindow(dlg);
    return v;
}

class DialogTexts : public ::testing::TestWithParam<DefaultFont> {
  protected:
    void SetUp() override { before_ = SetDefaultFont(GetParam()); }
    void TearDown() override { SetDefaultFont(before_); }
    DefaultFont before_;
};

TEST_P(DialogTexts, EveryDialogShowsItsTextsInFull) {
    testkit::RecordingFrame frame;
    ASSERT_GE(DialogTemplates().size(), 9u);
    for (const DialogTemplate *t : DialogTemplates()) {
        SCOPED_TRACE("dialog " + std::to_string(t->id) + " \"" + t->caption + "\"");
        const DialogView v = ShownDialog(*t, frame.frame());
        EXPECT_EQ(v.caption, t->caption);
        ExpectTextsFit(v);

        // Same controls, ids, texts and order as the template.
        ASSERT_EQ(v.controls.size(), t->controls.size());
        for (size_t i = 0; i < v.controls.size(); ++i) {
            EXPECT_EQ(v.controls[i].id, t->controls[i].id) << i;
            if (t->controls[i].kind != ControlKind::Entry) {
                EXPECT_EQ(v.controls[i].text, Shown(t->controls[i].text)) << i;
            }
        }
        // Grown controls stay inside the dialog and clear of each other; a group box holds
        // the controls it held in the template.
        const Rect dialog{0, 0, v.width, v.height};
        for (size_t i = 0; i < v.controls.size(); ++i) {
            const DialogControlView &a = v.controls[i];
            EXPECT_TRUE(Inside(a.rect, dialog)) << Where(a) << " leaves the dialog";
            for (size_t j = i + 1; j < v.controls.size(); ++j) {
                const DialogControlView &b = v.controls[j];
                const bool aGroup = t->controls[i].kind == ControlKind::GroupBox;
                const bool bGroup = t->controls[j].kind == ControlKind::GroupBox;
                if (aGroup && Inside(b.rect, a.rect))
                    continue;
                if (bGroup && Inside(a.rect, b.rect))
                    continue;
                EXPECT_FALSE(Overlap(a.rect, b.rect)) << Where(a) << " overlaps " << Where(b);
            }
        }
    }
}

// Texts the dialog procedures set once the dialog is up fit where they go too.
TEST_P(DialogTexts, TextsSetWhileUpShowInFull) {
    testkit::RecordingFrame frame;
    struct Case {
        uint32_t dialog, control; // control 0: the caption
        const char *text;
    };
    const Case cases[] = {
        {DLG_LOGFILE_SETTINGS, IDC_LOG_OVERWRITE, "Overwrite"},
        {DLG_PRINT, IDC_PRINT_STATUS, "Printing..."},
        {DLG_PRINT, IDC_PRINT_STATUS, "Stopping print..."},
        {DLG_PRINT, 0, "Zelvon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + " " + std::to_string(c.control) + " " + c.text);
        Window dlg = LoadDialog(frame.frame(), c.dialog, PlainDialogProc, 0);
        ASSERT_NE(dlg, 0u);
        ShowWindow(dlg, true);
        if (c.control)
            SetItemText(dlg, c.control, c.text);
        else
            SetWindowText(dlg, c.text);
        ProcessEvents(20);
        DialogView v;
        ASSERT_TRUE(InspectDialog(dlg, &v));
        DestroyWindow(dlg);
        ExpectTextsFit(v);
        if (!c.control) {
            EXPECT_EQ(v.caption, c.text);
        } else {
            bool seen = false;
            for (const DialogControlView &control : v.controls)
                seen |= control.id == c.control && control.text == c.text;
            EXPECT_TRUE(seen) << "the text was set";
        }
    }
}

// The platform's default font as it is; a small and a large size, where labels need a pixel
// more than their eight units; a fixed-pitch and a condensed face, whose texts are wide for
// their average character, so labels grow and push the fields beside them along.
const DefaultFont kFonts[] = {
    {"", 0}, {"", 7}, {"", 14}, {"DejaVu Sans Mono", 9}, {"DejaVu Sans Condensed", 9},
};
INSTANTIATE_TEST_SUITE_P(Fonts, DialogTexts, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<DefaultFont> &info) {
                             std::string name =
                                 info.param.family.empty() ? "Default" : info.param.family;
                             std::erase(name, ' ');
                             return name + std::to_string(info.param.points);
                         });

// Shows a message box as the program does and looks at it from inside its loop.
DialogView ShownMessageBox(const std::string &caption, const std::string &text, BoxIcon icon) {
    DialogView v;
    bool seen = false;
    int tries = 0;
    RecordingWindow driver;
    driver.hook = [&](const testkit::Posted &p) {
        if (p.msg != MSG_USER)
            return;
        if (!InspectActiveMessageBox(&v)) {
            if (++tries < 2000)
                PostMsg(driver, MSG_USER);
            return;
        }
        seen = true;
        CloseActiveMessageBox();
    };
    PostMsg(driver, MSG_USER);
    ShowMessageBox(0, caption, text, icon);
    EXPECT_TRUE(seen) << "the message box never came up";
    return v;
}

TEST_P(DialogTexts, AlertsShowTheirCaptionsAndTextsInFull) {
    struct Case {
        const char *caption;
        std::string text;
        BoxIcon icon;
    };
    const Case cases[] = {
        {"Zelvon", "File not found.", BoxIcon::None},
        {"Zelvon", "Log file open error.\n/tmp/ZELVON.LOG: Permission denied", BoxIcon::None},
        {"Zelvon",
         "Unable to open terminal file /dev/ttyUSB0\nDevice or resource busy (another program "
         "has it open)",
         BoxIcon::None},
        {"Parsing Error", "Near line 1 in file a.h\n\nStructure formatting is disabled.",
         BoxIcon::Warning},
        {"Zelvon",
         "Unable to open terminal file /tmp/zelvon-e2e-alerts_help-open_failures-m246yu0g/"
         "ttyGONE\nNo such file or directory",
         BoxIcon::None},
        {"Zelvon",
         "Log file write error.\n/home/developer/kernel-debugging/sessions/2026-12-25/"
         "ZELVON.LOG: No space left on device\nLogging goes on; what could not be written is "
         "missing from the file.",
         BoxIcon::Warning},
        {"Zelvon", "No printers on this system.", BoxIcon::Warning},
        {"Zelvon", "Zelvon is a terminal for the kernel debugger.", BoxIcon::Information},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const DialogView v = ShownMessageBox(c.caption, c.text, c.icon);
        EXPECT_EQ(v.caption, c.caption);
        ExpectTextsFit(v);
        ASSERT_FALSE(v.controls.empty());
        EXPECT_EQ(v.controls.front().text, c.text);
        // Each line whole, so a device or file name is not split over two; only a line wider
        // than a box may grow on this screen wraps.
        int32_t screenWidth = 0, screenHeight = 0;
        ScreenSize(&screenWidth, &screenHeight);
        const int32_t lines = 1 + int32_t(std::count(c.text.begin(), c.text.end(), '\n'));
        if (v.width < screenWidth * 3 / 4) {
            EXPECT_EQ(v.controls.front().lines, lines) << "box " << v.width << " wide";
        } else {
            EXPECT_GE(v.controls.front().lines, lines);
        }
        EXPECT_EQ(v.controls.back().text, "Cancel");
    }
}

} // namespace
