// Printing of marked lines as the rest of the program meets it: the engine request
// UM_PRINTMARKED, the Print dialog and the menu commands.
#pragma once

#include "core/engine_request.h"
#include "output/print_dialog.h"
#include "output/print_menu.h"

// Copies the display's marked lines and prints them; 1 printed (or cancelled), 0 not (nothing
// marked, no queue, the printer failed).
MsgResult PrintMarked(Window display);
// UM_PRINTMARKED: answers what PrintMarked gives for the program's display.
RequestAnswer HandlePrintMarked(Window requester, MsgParam);
