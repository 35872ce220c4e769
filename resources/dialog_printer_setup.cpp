// Dialog 110 "Printer Setup": the print queue to use.
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {260, ControlKind::Static, "Select a print queue", 8, 92, 150, 8, 0},
    {111, ControlKind::ListBox, "", 8, 26, 170, 62, 0},
    {1, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {2, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_PRINTER_SETUP = {110, "Printer Setup", 186, 106, 0, kControls};
