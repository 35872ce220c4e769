// Command-line handling: the engine's UM_SENDLINE (history, "/" search, "*" macro, fm, plain
// lines and control strings), UM_SEARCHAGAIN and UM_STARTMAKE.
#pragma once

#include "core/engine_request.h"

// UM_SENDLINE. fixedText 0: take the command entry field's line, record it in the history
// and send, search, run a macro or start a structure dump; otherwise a NUL-terminated
// control string sent as it is. A started structure dump answers later, with the UM_DONE
// of its UM_FORMATDUMP.
RequestAnswer HandleSendLine(Window requester, MsgParam fixedText);
// UM_SEARCHAGAIN: repeats the display's last search; the note alarm when nothing is found.
RequestAnswer HandleSearchAgain(Window requester, MsgParam);
// UM_STARTMAKE: runs the profile's make command; answers its exit status.
RequestAnswer HandleStartMake(Window requester, MsgParam);
