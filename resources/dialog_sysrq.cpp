// Dialog 500 "SysRq": the prompt, and the field that takes the one key to send after the break.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"
#include "resources/help_ids.h"

static constexpr ControlTemplate kControls[] = {
    {IDC_SYSRQ_PROMPT, ControlKind::Static,
     "SysRq: press the key to send after the break (Esc cancels)", 8, 42, 252, 26, CS_MULTILINE},
    {IDC_SYSRQ_KEY, ControlKind::Entry, "", 8, 26, 24, 12, 0},
    {DID_CANCEL, ControlKind::PushButton, "Cancel", 8, 6, 44, 14, 0},
    {IDC_HELP, ControlKind::HelpButton, "Help", 58, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_SYSRQ = {DLG_SYSRQ, "SysRq", 268, 74, HELP_SYSRQ, kControls};
