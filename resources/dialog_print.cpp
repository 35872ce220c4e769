// Dialog 112 "Print": the state of printing the marked lines, with OK and Cancel.
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {113, ControlKind::Static, "Press OK to print marked area.", 8, 28, 150, 8, 0},
    {1, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {2, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_PRINT = {112, "Print", 166, 44, 0, kControls};
