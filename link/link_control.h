// Opening and closing the debugger link and programming its line.
#pragma once

#include "core/engine_request.h"

#include <cstddef>
#include <cstdint>
#include <string>

// UM_OPENLINK: closes the old link (waiting at most 12000 ms for its receive thread), opens
// g_profile.portName, programs the line when it is a serial device and starts the receive
// thread. Answers 1 opened, 0 failed; a failure first posts UM_OPENFAILED to the engine's
// window.
RequestAnswer HandleOpenLink(Window requester, MsgParam);
// Why the latest UM_OPENLINK failed, in the user's terms, for the alert below "Unable to open
// terminal file"; taken once (empty after that, and after an open that worked).
std::string TakeOpenFailureReason();
// Opens `name`, programs the line when it is a serial device, calls `opened` and starts the
// receive thread; false (and nothing started) when the name does not open. The link must be
// closed. `why`, when given, gets the reason of a failed open.
bool StartLink(const char *name, void (*opened)() = nullptr, std::string *why = nullptr);
// Ends the receive thread of a link that dropped and closes its handle.
void CloseDroppedLink();
// The engine's close at shutdown: ends the receive thread and closes the link, waiting at
// most 5000 ms for the thread. The stop flag stays set.
void CloseLinkForShutdown();
// Programs the open serial line from the settings record.
void ConfigureLine();
