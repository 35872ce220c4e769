// The engine's log-file requests UM_OPENLOG and UM_CLOSELOG.
#pragma once

#include "core/engine_request.h"
#include "resources/dialog_ids.h"

constexpr MsgParam LOG_APPEND_BUTTON =
    IDC_LOG_APPEND; // UM_OPENLOG's mp2 for append; else overwrite

// UM_OPENLOG: opens logFileName for appending (button 106) or afresh and posts UM_STATUS to
// the client. Answers 1 opened, 0 not.
RequestAnswer HandleOpenLog(Window requester, MsgParam button);
// UM_CLOSELOG: closes the log and posts UM_STATUS to the client. Answers 1.
RequestAnswer HandleCloseLog(Window requester, MsgParam);
