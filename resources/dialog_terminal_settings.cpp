// Dialog 310 "Terminal Settings": port or pipe name, bit rate, data bits and parity.
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {0, ControlKind::Static, "Port / pipename:", 8, 98, 70, 8, 0},
    {311, ControlKind::ComboEdit, "", 80, 96, 136, 12, 0},
    {0, ControlKind::Static, "Baud rate:", 8, 80, 70, 8, 0},
    {318, ControlKind::ComboEdit, "", 80, 78, 136, 12, 0},
    {256, ControlKind::GroupBox, "Data bits", 8, 28, 100, 42, 0},
    {315, ControlKind::Radio, "8 bits", 16, 46, 80, 10, CS_GROUPSTART},
    {314, ControlKind::Radio, "7 bits", 16, 34, 80, 10, 0},
    {257, ControlKind::GroupBox, "Parity", 116, 28, 100, 42, 0},
    {316, ControlKind::Radio, "None", 124, 46, 80, 10, CS_GROUPSTART},
    {317, ControlKind::Radio, "Even", 124, 34, 80, 10, 0},
    {1, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {2, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
    {390, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_TERMINAL_SETTINGS = {310,      "Terminal Settings", 224, 116, 371,
                                                 kControls};
