// Printing of marked lines: the print queue probe, the print dialog and the engine request.
// Until printing is built no queue is known and nothing prints.
#pragma once

#include "platform/window.h"
#include "settings/user_profile.h"

enum class PrintProbe { Found, NoQueues, Unavailable };
// Settles g_profile.printQueueName against the system's queues.
PrintProbe QueryPrintQueues();
Window LoadPrintDialog(Window owner);     // 0 while printing is not built
void HandlePrintMarked(Window requester); // UM_DONE (UM_PRINTMARKED, 0)
