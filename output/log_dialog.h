// The "Logfile Settings" dialog (100): logging on or off, and the log file's name.
#pragma once

#include "platform/ui/window.h"
#include "resources/dialog_ids.h"

#include <cstdint>

constexpr uint32_t LOG_NAME_TEXT_LIMIT = 260;

// Modal, owned by `owner`. Opening or closing the log is an engine request (UM_OPENLOG,
// UM_CLOSELOG) made while the dialog stays open and disabled; it ends with 1 once the request
// succeeded or nothing had to be done, and with 2 on Cancel, which keeps even the old name.
uint32_t RunLogDialog(Window owner);
MsgResult LOGDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
