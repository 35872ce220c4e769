// Dialog 100 "Logfile Settings": logging on or off and the log file's name.
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {102, ControlKind::CheckBox, "Logging ", 8, 52, 80, 10, 0},
    {105, ControlKind::Static, "Log filename:", 8, 34, 60, 8, 0},
    {101, ControlKind::Entry, "", 70, 33, 130, 10, 0},
    // Relabelled "OK" by the dialog whenever pressing it would not open the log.
    {1, ControlKind::PushButton, "Overwrite", 8, 6, 56, 14, CS_DEFAULT},
    {106, ControlKind::PushButton, "Append", 70, 6, 56, 14, 0},
    {2, ControlKind::PushButton, "Cancel", 132, 6, 56, 14, 0},
};

const DialogTemplate DIALOG_LOGFILE_SETTINGS = {100, "Logfile Settings", 208, 70, 0, kControls};
