// The menu side of printing: the start-up queue probe and the "Printer setup..." command.
#pragma once

#include "platform/ui/window.h"
#include "resources/menu_ids.h"

#include <cstdint>

// Engine start-up: at most two tries to find a queue, the stored name cleared after a try that
// found none; without a queue "Print marked area..." is disabled.
void SettlePrintQueue(Window frame);
// "Printer setup...": the queue list with the Printer Setup dialog; with no queue at all,
// "Print marked area..." is disabled and "No printers on this system." shown.
void PrinterSetupCommand(Window frame);
