// Dialog 112 "Print": the state of printing the marked lines, with OK and Cancel.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {IDC_PRINT_STATUS, ControlKind::Static, "Press OK to print marked area.", 8, 28, 150, 8, 0},
    {IDC_PRINT_OK, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {IDC_PRINT_CANCEL, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_PRINT = {DLG_PRINT, "Print", 166, 44, 0, kControls};
