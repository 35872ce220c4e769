// The print queue list and the queue printing uses. The engine (printing, start-up) and the
// user-interface thread (Printer Setup) both rebuild them, so every access takes one lock.
#pragma once

#include "platform/print/printer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum : uint32_t {
    PRINT_QUEUE_FOUND = 0, // a queue exists and currentQueue names it
    PRINT_NO_QUEUE = 2,    // no queue; currentQueue is none
};

// Index of the first queue whose name equals `name` exactly (case-sensitive), or -1.
int32_t FindPrintQueue(const std::vector<PrintQueueInfo> &queues, std::string_view name);
// The queue a stored name stands for: the exact match, else, for a name that fills the
// whole field (the spooler's names may be longer than the record holds), the first queue
// whose name begins with it. -1 when none.
int32_t FindStoredPrintQueue(const std::vector<PrintQueueInfo> &queues, std::string_view stored);

// Settles the stored queue name `name` (a field of `size` bytes) against `queues`: an empty
// or unknown name becomes the default queue (the system's setting up to its first ';', else
// the first queue); a default that names no queue gives the first queue. Returns the index
// of the queue the name now stands for, -1 when there is no queue.
int32_t SettlePrintQueueName(const std::vector<PrintQueueInfo> &queues,
                             std::string_view systemDefault, char *name, size_t size);

// Reads the spooler's queues and settles printQueueName and currentQueue. With showDialog
// (user-interface thread only) the Printer Setup dialog runs between the two, on a copy of
// the list, without holding the lock.
uint32_t QueryPrintQueues(bool showDialog);
// Empties printQueueName, under the lock.
void ClearPrintQueueName();
// A copy of currentQueue, taken under the lock; false when there is none.
bool CurrentPrintQueue(PrintQueueInfo *out);
