// The engine's handling of UM_SENDLINE, UM_SEARCHAGAIN and UM_STARTMAKE.
#pragma once

#include "platform/window.h"

// UM_SENDLINE. fixedText 0: take the command entry field's line, record it in the history
// and send, search, run a macro or start a structure dump; otherwise a NUL-terminated
// control string sent as it is. Answers the requester with UM_DONE, except for a started
// structure dump, whose UM_DONE follows its UM_FORMATDUMP.
void HandleSendLine(Window requester, MsgParam fixedText);
// UM_SEARCHAGAIN: repeats the display's last search; the note alarm when nothing is found.
void HandleSearchAgain(Window requester);
// UM_STARTMAKE: runs the profile's make command; UM_DONE carries its exit status.
void HandleStartMake(Window requester);
