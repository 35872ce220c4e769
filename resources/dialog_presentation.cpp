// Dialog 200 "Presentation Parameters ": display and print font sizes.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {IDC_PRES_DISPLAY_LABEL, ControlKind::Static, "Display font size:", 8, 50, 84, 8, 0},
    {IDC_PRES_DISPLAY_SIZE, ControlKind::ComboList, "", 96, 48, 48, 12, 0},
    {IDC_PRES_PRINT_LABEL, ControlKind::Static, "Printed font size:", 8, 32, 84, 8, 0},
    {IDC_PRES_PRINT_SIZE, ControlKind::ComboList, "", 96, 30, 48, 12, 0},
    {DID_OK, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {DID_CANCEL, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
};

// The caption ends with a blank, as the window list has always shown it.
const DialogTemplate DIALOG_PRESENTATION = {
    DLG_PRESENTATION, "Presentation Parameters ", 152, 68, 0, kControls};
