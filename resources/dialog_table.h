// The dialog templates of the resources library, one object per dialog.
#pragma once

#include "platform/ui/templates.h"

// Declares the dialog templates so that dialogs.cpp can collect their addresses for the search by
// id. Each defining file needs to see its extern line, since a const object at namespace scope is
// otherwise local to its file.
extern const DialogTemplate DIALOG_LOGFILE_SETTINGS;  // 100
extern const DialogTemplate DIALOG_PRINTER_SETUP;     // 110
extern const DialogTemplate DIALOG_PRINT;             // 112
extern const DialogTemplate DIALOG_PRESENTATION;      // 200
extern const DialogTemplate DIALOG_TERMINAL_SETTINGS; // 310
extern const DialogTemplate DIALOG_HEADER_FILES;      // 329
extern const DialogTemplate DIALOG_STRUCT_LIST;       // 339
extern const DialogTemplate DIALOG_FUNCTION_KEYS;     // 399
extern const DialogTemplate DIALOG_HEURISTICS;        // 462
extern const DialogTemplate DIALOG_PREFERENCES;       // 480
extern const DialogTemplate DIALOG_SYSRQ;             // 500
