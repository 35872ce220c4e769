// Dialog 480 "Preferences": the settings kept beside the record, one labelled list each: the
// status line, what a dropped link does, line times, escape sequences, the text's encoding, long
// lines, the carriage return and the dump dialect with, under it, the hint that the prompt seen
// last gives.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"
#include "resources/help_ids.h"

static constexpr ControlTemplate kControls[] = {
    {IDC_PREF_STATUS_LINE_LABEL, ControlKind::Static, "Status line", 8, 200, 84, 8, 0},
    {IDC_PREF_STATUS_LINE, ControlKind::ComboList, "", 96, 198, 180, 12, 0},
    {IDC_PREF_REOPEN_LABEL, ControlKind::Static, "When the link drops", 8, 182, 84, 8, 0},
    {IDC_PREF_REOPEN, ControlKind::ComboList, "", 96, 180, 180, 12, 0},
    {IDC_PREF_TIMES_LABEL, ControlKind::Static, "Received lines", 8, 164, 84, 8, 0},
    {IDC_PREF_TIMES, ControlKind::ComboList, "", 96, 162, 180, 12, 0},
    {IDC_PREF_ESCAPES_LABEL, ControlKind::Static, "Escape sequences", 8, 146, 84, 8, 0},
    {IDC_PREF_ESCAPES, ControlKind::ComboList, "", 96, 144, 180, 12, 0},
    {IDC_PREF_ENCODING_LABEL, ControlKind::Static, "Text encoding", 8, 128, 84, 8, 0},
    {IDC_PREF_ENCODING, ControlKind::ComboList, "", 96, 126, 180, 12, 0},
    {IDC_PREF_LONG_LINES_LABEL, ControlKind::Static, "Long lines", 8, 110, 84, 8, 0},
    {IDC_PREF_LONG_LINES, ControlKind::ComboList, "", 96, 108, 180, 12, 0},
    {IDC_PREF_RETURN_LABEL, ControlKind::Static, "Carriage return", 8, 92, 84, 8, 0},
    {IDC_PREF_RETURN, ControlKind::ComboList, "", 96, 90, 180, 12, 0},
    {IDC_PREF_DIALECT_LABEL, ControlKind::Static, "Dump dialect", 8, 74, 84, 8, 0},
    {IDC_PREF_DUMP_DIALECT, ControlKind::ComboList, "", 96, 72, 180, 12, 0},
    {IDC_PREF_PROMPT_HINT, ControlKind::Static, "", 8, 28, 268, 36, CS_MULTILINE},
    {DID_OK, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {DID_CANCEL, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
    {IDC_HELP, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_PREFERENCES = {DLG_PREFERENCES,  "Preferences", 284, 218,
                                           HELP_PREFERENCES, kControls};
