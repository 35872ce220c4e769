// Dialog templates by resource id.
#include "resources/dialog_table.h"
#include "resources/resources.h"

// A new dialog adds its template object here, in id order.
static const DialogTemplate *const kDialogs[] = {
    &DIALOG_LOGFILE_SETTINGS,  &DIALOG_PRINTER_SETUP, &DIALOG_PRINT,       &DIALOG_PRESENTATION,
    &DIALOG_TERMINAL_SETTINGS, &DIALOG_HEADER_FILES,  &DIALOG_STRUCT_LIST, &DIALOG_FUNCTION_KEYS,
    &DIALOG_HEURISTICS,        &DIALOG_PREFERENCES,   &DIALOG_SYSRQ,
};

const DialogTemplate *FindDialogTemplate(uint32_t id) {
    for (const DialogTemplate *d : kDialogs)
        if (d->id == id)
            return d;
    return nullptr;
}

std::span<const DialogTemplate *const> DialogTemplates() {
    return kDialogs;
}
