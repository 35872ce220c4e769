// Dialog 329 "Configure H Files": structure formatting on or off, the layout source, the
// built-in parser's integer size, the make command and the make output file.
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {398, ControlKind::CheckBox, "Structure formatting support enabled", 8, 132, 200, 10, 0},
    {405, ControlKind::GroupBox, "Parser", 8, 84, 124, 42, 0},
    {412, ControlKind::Radio, "Muvrex .LST files", 16, 102, 110, 10, CS_GROUPSTART},
    {413, ControlKind::Radio, "Built-in", 16, 90, 110, 10, 0},
    {404, ControlKind::GroupBox, "Integer size", 140, 84, 76, 42, 0},
    {410, ControlKind::Radio, "2", 148, 102, 60, 10, CS_GROUPSTART},
    {411, ControlKind::Radio, "4", 148, 90, 60, 10, 0},
    {406, ControlKind::Static, "Make command:", 8, 64, 70, 8, 0},
    {403, ControlKind::Entry, "", 80, 63, 136, 10, 0},
    {408, ControlKind::Static, "Make output file:", 8, 44, 70, 8, 0},
    {409, ControlKind::Entry, "", 80, 43, 136, 10, 0},
    {1, ControlKind::PushButton, "OK", 8, 6, 48, 14, CS_DEFAULT},
    {334, ControlKind::PushButton, "Apply", 62, 6, 48, 14, 0},
    {2, ControlKind::PushButton, "Cancel", 116, 6, 48, 14, 0},
    {390, ControlKind::HelpButton, "Help", 170, 6, 46, 14, 0},
};

const DialogTemplate DIALOG_HEADER_FILES = {329, "Configure H Files", 224, 150, 368, kControls};
