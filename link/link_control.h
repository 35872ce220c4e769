// Opening and closing the debugger link, programming its line, and switching capture modes.
#pragma once

#include "platform/window.h"

#include <cstddef>
#include <cstdint>

// UM_OPENLINK: closes the old link (waiting at most 12000 ms for its receive thread), opens
// g_profile.portName, programs the line when it is a serial device and starts the receive
// thread. Answers the requester with UM_DONE (UM_OPENLINK, 1 opened / 0 failed); a failure
// also posts UM_OPENFAILED to the engine's window.
void HandleOpenLink(Window requester);
// The engine's close at shutdown: ends the receive thread and closes the link, waiting at
// most 5000 ms for the thread. The stop flag stays set.
void CloseLinkForShutdown();
// Programs the open serial line from the settings record.
void ConfigureLine();
// Stores the capture mode and installs its read time-out on a serial line; returns 1.
uint32_t SetCaptureMode(uint32_t mode);
// Writes the whole buffer to the link in one write; false on any error or without a link.
bool LinkSend(const void *data, size_t n);
