// The engine's log-file requests UM_OPENLOG and UM_CLOSELOG.
#pragma once

#include "platform/window.h"
#include "resources/dialog_ids.h"

constexpr MsgParam LOG_APPEND_BUTTON =
    IDC_LOG_APPEND; // UM_OPENLOG's mp2 for append; else overwrite

// Opens logFileName for appending (button 106) or afresh, posts UM_STATUS to the client and
// UM_DONE (UM_OPENLOG, 1 opened / 0 not) to the requester.
void HandleOpenLog(Window requester, MsgParam button);
// Closes the log, posts UM_STATUS to the client and UM_DONE (UM_CLOSELOG, 1) to the requester.
void HandleCloseLog(Window requester);
