// Printing of marked lines: the print queue probe, the print dialog and the engine request.
// Until printing is built no queue is known and nothing prints.
#pragma once

#include "core/engine_request.h"
#include "settings/user_profile.h"

enum class PrintProbe { Found, NoQueues, Unavailable };
// Settles g_profile.printQueueName against the system's queues.
PrintProbe QueryPrintQueues();
Window LoadPrintDialog(Window owner);                        // 0 while printing is not built
RequestAnswer HandlePrintMarked(Window requester, MsgParam); // answers 0
