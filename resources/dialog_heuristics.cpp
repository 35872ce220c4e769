// Dialog 462 "Zelvon Heuristics": read time-outs, read size, delimiters, history length, each
// with its unit beside it.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"
#include "resources/help_ids.h"

// Lays out the heuristics dialog as a constant table that the template below ties to an id, a
// caption, a size and a help panel. Each row puts a label at x 8, a field at 132 and, where there
// is one, a unit text after the field. The unit texts share id 0, so they can't be told apart by
// id.
static constexpr ControlTemplate kControls[] = {
    {IDC_HEUR_COM_TIMEOUT_LABEL, ControlKind::Static, "COM Timeout", 8, 106, 120, 8, 0},
    {IDC_HEUR_COM_TIMEOUT, ControlKind::ComboList, "", 132, 104, 72, 12, 0},
    {0, ControlKind::Static, "hundredths of a second", 208, 106, 96, 8, 0},
    {IDC_HEUR_COM_SPECIAL_LABEL, ControlKind::Static, "COM Special Timeout", 8, 88, 120, 8, 0},
    {IDC_HEUR_COM_SPECIAL_TIMEOUT, ControlKind::ComboList, "", 132, 86, 72, 12, 0},
    {0, ControlKind::Static, "hundredths of a second", 208, 88, 96, 8, 0},
    {IDC_HEUR_BUFFER_LABEL, ControlKind::Static, "Buffer Length", 8, 70, 120, 8, 0},
    {IDC_HEUR_BUFFER_LENGTH, ControlKind::ComboList, "", 132, 68, 72, 12, 0},
    {0, ControlKind::Static, "bytes", 208, 70, 96, 8, 0},
    {IDC_HEUR_DELIMITERS_LABEL, ControlKind::Static, "Delimiters", 8, 52, 120, 8, 0},
    {IDC_HEUR_DELIMITERS, ControlKind::Entry, "", 132, 51, 72, 10, 0},
    {IDC_HEUR_MIN_COMMAND_LABEL, ControlKind::Static, "Min. saved command length:", 8, 34, 120, 8,
     0},
    {IDC_HEUR_MIN_COMMAND, ControlKind::Entry, "", 132, 33, 20, 10, 0},
    {0, ControlKind::Static, "characters", 156, 34, 96, 8, 0},
    {DID_OK, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {DID_CANCEL, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
    {IDC_HELP, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0},
};

// The size follows from the rows: the unit texts end at 208 + 96 = 304 and the top lists at 104 +
// 12 = 116, which leaves a margin of 8 in 312 by 124.
const DialogTemplate DIALOG_HEURISTICS = {
    DLG_HEURISTICS, "Zelvon Heuristics", 312, 124, HELP_HEURISTICS, kControls};
