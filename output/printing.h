// Printing of marked lines as the rest of the program meets it: the engine request
// UM_PRINTMARKED, the Print dialog and the menu commands.
#pragma once

#include "output/print_dialog.h"
#include "output/print_menu.h"
#include "platform/window.h"

// UM_PRINTMARKED: copies the display's marked lines and prints them; 1 printed (or cancelled),
// 0 not (nothing marked, no queue, the printer failed).
MsgResult PrintMarked(Window display);
// Runs PrintMarked and answers the requester with UM_DONE (UM_PRINTMARKED, result).
void HandlePrintMarked(Window requester);
