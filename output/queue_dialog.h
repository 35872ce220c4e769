// The "Printer Setup" dialog (110): the print queue to use, chosen from a list.
#pragma once

#include "platform/print/printer.h"
#include "platform/ui/window.h"
#include "resources/dialog_ids.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Modal, owned by `owner`. Lists `queues` (comment, or name when the comment is empty) with
// item `selected` selected (-1: none). OK or a double-click stores the selected queue's name in
// `name` (`size` bytes; unchanged when nothing is selected) and ends with 1; Cancel ends with 2.
uint32_t RunPrinterSetupDialog(Window owner, const std::vector<PrintQueueInfo> &queues,
                               int32_t selected, char *name, size_t size);
MsgResult QUEUEDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
