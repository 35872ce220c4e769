// Dialog 480 "Preferences": the settings kept beside the record; today the dump dialect and,
// under it, the hint that the prompt seen last gives.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"
#include "resources/help_ids.h"

static constexpr ControlTemplate kControls[] = {
    {IDC_PREF_DIALECT_LABEL, ControlKind::Static, "Dump dialect", 8, 74, 64, 8, 0},
    {IDC_PREF_DUMP_DIALECT, ControlKind::ComboList, "", 76, 72, 180, 12, 0},
    {IDC_PREF_PROMPT_HINT, ControlKind::Static, "", 8, 28, 248, 36, CS_MULTILINE},
    {DID_OK, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {DID_CANCEL, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
    {IDC_HELP, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_PREFERENCES = {DLG_PREFERENCES,  "Preferences", 264, 92,
                                           HELP_PREFERENCES, kControls};
