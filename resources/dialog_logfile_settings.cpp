// Dialog 100 "Logfile Settings": logging on or off and the log file's name.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {IDC_LOG_ENABLE, ControlKind::CheckBox, "Logging ", 8, 52, 80, 10, 0},
    {IDC_LOG_FILENAME_LABEL, ControlKind::Static, "Log filename:", 8, 34, 60, 8, 0},
    {IDC_LOG_FILENAME, ControlKind::Entry, "", 70, 33, 130, 10, 0},
    // Relabelled "OK" by the dialog whenever pressing it would not open the log.
    {IDC_LOG_OVERWRITE, ControlKind::PushButton, "Overwrite", 8, 6, 56, 14, CS_DEFAULT},
    {IDC_LOG_APPEND, ControlKind::PushButton, "Append", 70, 6, 56, 14, 0},
    {IDC_LOG_CANCEL, ControlKind::PushButton, "Cancel", 132, 6, 56, 14, 0},
};

const DialogTemplate DIALOG_LOGFILE_SETTINGS = {
    DLG_LOGFILE_SETTINGS, "Logfile Settings", 208, 70, 0, kControls};
