// Placeholders of printing: no queue is probed and nothing is printed.
#include "output/printing.h"

#include "core/client_messages.h"
#include "core/engine_messages.h"

PrintProbe QueryPrintQueues() {
    return PrintProbe::Unavailable;
}

Window LoadPrintDialog(Window) {
    return 0;
}

void HandlePrintMarked(Window requester) {
    PostMsg(requester, UM_DONE, UM_PRINTMARKED, 0);
}
