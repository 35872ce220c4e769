// The life of the debugger link, from the engine's thread: opening it and programming its
// line, its receive thread, a drop and the timed tries to open it again, and the closes.
// The session's record is g_link (core/link_state.h); its port holds the handle and the rule
// every write and close keeps.
#pragma once

#include "core/engine_request.h"
#include "link/reopen_policy.h"

#include <string>

// UM_OPENLINK: ends the tries to reopen a dropped link, closes the old link (waiting at most
// 12000 ms for its receive thread), opens g_profile.portName, programs the line when it is a
// serial device and starts the receive thread. Answers 1 opened, 0 failed; a failure first
// posts UM_OPENFAILED to the engine's window.
RequestAnswer HandleOpenLink(Window requester, MsgParam);
// Why the latest UM_OPENLINK failed, in the user's terms, for the alert below "Unable to open
// terminal file"; taken once (empty after that, and after an open that worked).
std::string TakeOpenFailureReason();

// UM_LINKDROPPED (mp1 = the engine itself, mp2 = the number of the link that dropped): a drop
// of an older link is ignored; otherwise the dropped link is closed and, unless the preference
// says no, the display is told and the first try is timed. Answers 0.
RequestAnswer HandleLinkDropped(Window requester, MsgParam openCount);
// Why the latest UM_OPENLINK failed, kept (not taken) until an open works: empty while the
// link opened last opened.
std::string LastOpenFailure();
// Why the latest dropped link dropped (the read that ended its stream), in the user's terms.
std::string DroppedLinkReason();
// TID_LINK_REOPEN on the engine's window: one try, and the next one timed when it fails.
void OnLinkReopenTimer(Window engine);
// No more tries (shutdown); the next drop starts with the first pause.
void CancelLinkReopen();
// The title status of the link: "" while it is up.
const char *LinkStatusText();

// A line of Zelvon's own among the debugger's output, in the display and the log, on a line
// of its own (a line the debugger left open is ended first); `line` ends with its line feed.
void ShowZelvonLine(const std::string &line);

// The engine's close at shutdown: ends the tries and the receive thread and closes the link,
// waiting at most 5000 ms for the thread. The stop flag stays set.
void CloseLinkForShutdown();
// Programs the open serial line from the settings record.
void ConfigureLine();
