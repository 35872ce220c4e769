// Placeholders of printing: no queue is probed and nothing is printed.
#include "output/printing.h"

#include "app/client_messages.h"
#include "app/engine_messages.h"

PrintProbe QueryPrintQueues() {
    return PrintProbe::Unavailable;
}

Window LoadPrintDialog(Window) {
    return 0;
}

void HandlePrintMarked(Window requester) {
    PostMsg(requester, UM_DONE, UM_PRINTMARKED, 0);
}
