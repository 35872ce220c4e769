// The start-up print queue probe and the Printer Setup command.
#include "output/print_menu.h"

#include "core/app_state.h"
#include "output/print_dialog.h"
#include "output/print_queues.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"

void SettlePrintQueue(Window frame) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (QueryPrintQueues(false) == PRINT_QUEUE_FOUND)
            return;
        ClearPrintQueueName();
    }
    EnableMenuItem(frame, CMD_PRINT_MARKED, false);
}

void PrinterSetupCommand(Window frame) {
    uint32_t result = QueryPrintQueues(true);
    if (result == PRINT_NO_QUEUE) {
        EnableMenuItem(frame, CMD_PRINT_MARKED, false);
        ShowMessageBox(frame, "Zelvon", "No printers on this system.", BoxIcon::Warning);
        return;
    }
    // A job still running keeps the item disabled until its answer.
    EnableMenuItem(frame, CMD_PRINT_MARKED, result == PRINT_QUEUE_FOUND && !PrintDialogPrinting());
}
