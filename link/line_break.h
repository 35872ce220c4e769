// The line break the user asks for (Edit, Send break; SysRq...), from the engine's thread.
#pragma once

#include "core/engine_request.h"

#include <string>

// UM_SENDBREAK (mp2: the key to send right after the break, 0 for none): sends a break of a
// quarter of a second on the link (LinkPort::sendBreak), then the key. A link that cannot
// carry a break gets nothing, and UM_BREAKREFUSED goes to the engine's window for the alert;
// a write that fails is the link broken (UM_LINKBROKEN). Answers 1 sent, 0 not.
RequestAnswer HandleSendBreak(Window requester, MsgParam key);
// Why the latest UM_SENDBREAK sent nothing, as the alert says it; taken once.
std::string TakeBreakRefusal();
