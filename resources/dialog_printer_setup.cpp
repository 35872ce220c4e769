// Dialog 110 "Printer Setup": the print queue to use.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"

// Supplies the printer setup dialog as constant data. The list box has no entries here, so the
// queues have to be added at run time.
static constexpr ControlTemplate kControls[] = {
    {IDC_QUEUE_PROMPT, ControlKind::Static, "Select a print queue", 8, 92, 150, 8, 0},
    {IDC_QUEUE_LIST, ControlKind::ListBox, "", 8, 26, 170, 62, 0},
    {DID_OK, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {DID_CANCEL, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
};

// The width is the list plus a margin of 8 on both sides: 8 + 170 + 8 = 186.
const DialogTemplate DIALOG_PRINTER_SETUP = {DLG_PRINTER_SETUP, "Printer Setup", 186, 106, 0,
                                             kControls};
