// Dialog 329 "Configure H Files": structure formatting on or off, the layout source, the
// built-in parser's integer size, the make command and the make output file.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"
#include "resources/help_ids.h"

// Lays out the dialog as one constant table of controls, which the template below hands on with
// the title, size and help id. Each row gives id, kind, text, left, bottom, width, height and
// flags, with y counted from the bottom edge. The parser and integer size choices each open with
// CS_GROUPSTART, which marks them as two separate sets of radio buttons.
static constexpr ControlTemplate kControls[] = {
    {IDC_HF_ENABLE, ControlKind::CheckBox, "Structure formatting support enabled", 8, 132, 200, 10,
     0},
    {IDC_HF_PARSER_GROUP, ControlKind::GroupBox, "Parser", 8, 84, 124, 42, 0},
    {IDC_HF_LISTING, ControlKind::Radio, "Muvrex .LST files", 16, 102, 110, 10, CS_GROUPSTART},
    {IDC_HF_BUILTIN, ControlKind::Radio, "Built-in", 16, 90, 110, 10, 0},
    {IDC_HF_INTSIZE_GROUP, ControlKind::GroupBox, "Integer size", 140, 84, 76, 42, 0},
    {IDC_HF_INT2, ControlKind::Radio, "2", 148, 102, 60, 10, CS_GROUPSTART},
    {IDC_HF_INT4, ControlKind::Radio, "4", 148, 90, 60, 10, 0},
    {IDC_HF_MAKE_COMMAND_LABEL, ControlKind::Static, "Make command:", 8, 64, 70, 8, 0},
    {IDC_HF_MAKE_COMMAND, ControlKind::Entry, "", 80, 63, 136, 10, 0},
    {IDC_HF_MAKE_OUTPUT_LABEL, ControlKind::Static, "Make output file:", 8, 44, 70, 8, 0},
    {IDC_HF_MAKE_OUTPUT, ControlKind::Entry, "", 80, 43, 136, 10, 0},
    {IDC_HF_OK, ControlKind::PushButton, "OK", 8, 6, 48, 14, CS_DEFAULT},
    {IDC_HF_APPLY, ControlKind::PushButton, "Apply", 62, 6, 48, 14, 0},
    {IDC_HF_CANCEL, ControlKind::PushButton, "Cancel", 116, 6, 48, 14, 0},
    {IDC_HF_HELP, ControlKind::HelpButton, "Help", 170, 6, 46, 14, 0},
};

// The size leaves an 8-unit margin: the check box ends at 132 + 10 = 142 of 150, and the Help
// button at 170 + 46 = 216 of 224, level with the frames and entry fields above it.
const DialogTemplate DIALOG_HEADER_FILES = {
    DLG_HEADER_FILES, "Configure H Files", 224, 150, HELP_HFILES, kControls};
