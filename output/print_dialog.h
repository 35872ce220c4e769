// The modeless "Print" dialog (112): idle, OK starts a job on the engine; printing, Cancel
// asks the job to stop before its next line.
#pragma once

#include "platform/ui/window.h"
#include "resources/dialog_ids.h"

#include <cstdint>

// Builds the dialog hidden, owned by `owner`, in its idle state; 0 without the template.
Window LoadPrintDialog(Window owner);
// Shows the dialog on top and activates it.
void ShowPrintDialog(Window dlg);
// True while a print request is with the engine.
bool PrintDialogPrinting();
MsgResult PRINTDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
