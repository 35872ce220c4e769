// Dialog 200 "Presentation Parameters ": display and print font sizes.
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {201, ControlKind::Static, "Display font size:", 8, 50, 84, 8, 0},
    {342, ControlKind::ComboList, "", 96, 48, 48, 12, 0},
    {203, ControlKind::Static, "Printed font size:", 8, 32, 84, 8, 0},
    {204, ControlKind::ComboList, "", 96, 30, 48, 12, 0},
    {1, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {2, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
};

// The caption ends with a blank, as the window list has always shown it.
const DialogTemplate DIALOG_PRESENTATION = {200, "Presentation Parameters ", 152, 68, 0, kControls};
