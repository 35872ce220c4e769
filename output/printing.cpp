// Placeholders of printing: no queue is probed and nothing is printed.
#include "output/printing.h"

PrintProbe QueryPrintQueues() {
    return PrintProbe::Unavailable;
}

Window LoadPrintDialog(Window) {
    return 0;
}

RequestAnswer HandlePrintMarked(Window, MsgParam) {
    return AnswerNow(0);
}
