// Requests of the engine's object window (ZelvonObjectWindow). All are posted with
// mp1 = the requester (answered by UM_DONE) unless noted. "=|" posted, "=>" sent.
#pragma once

#include "platform/ui/window.h"

enum EngineMsg : Msg {
    //                                     mp1        mp2                       UM_DONE result
    UM_SENDLINE = MSG_USER + 7,        // =| req  0: entry line; else fixed text  see dispatch
    UM_OPENLINK = MSG_USER + 8,        // =| req  0                         1 opened, 0 failed
    UM_PARSEHEADERS = MSG_USER + 12,   // =| req  0                         1 built, 0 failed
    UM_FILLSTRUCTLIST = MSG_USER + 15, // => req  0                         0
    UM_SAVESETTINGS = MSG_USER + 22,   // =| req  0                         0
    UM_OPENLOG = MSG_USER + 24,        // =| req  106 append, else overwrite  non-zero opened
    UM_CLOSELOG = MSG_USER + 25,       // =| req  0                         1
    UM_FORMATDUMP = MSG_USER + 28,     // =| client 0                       1 formatted, 0 error
    // UM_PARSEERROR (4127, client_messages.h) arrives here too and is forwarded.
    UM_SEARCHAGAIN = MSG_USER + 35, // =| req  0                         0
    UM_STARTMAKE = MSG_USER + 36,   // =| req  0                         exit status
    UM_PRINTMARKED = MSG_USER + 37, // =| req  0                         1 printed, 0 not
    // From the receive thread of a link that ended by itself; mp1 is the engine itself.
    UM_LINKDROPPED = MSG_USER + 40, // =| engine  number of the link      0
    // A line break, then the key in mp2 (SysRq's letter) at once when it is not 0.
    UM_SENDBREAK = MSG_USER + 41,   // =| req  key after the break, or 0   1 sent, 0 not
    UM_ALERT_FIRST = MSG_USER + 50, // 4146..4151: posted on to the client unchanged
    UM_ALERT_LAST = MSG_USER + 55,
};

// UM_SENDLINE's mp2: 0 for the command line's text, else a fixed text (a key's control string,
// the modem escape) that lives for the whole process, since the engine reads it after the post.
inline MsgParam FixedTextParam(const char *text) {
    return ParamOf(text);
}
inline const char *FixedTextOf(MsgParam mp2) {
    return ParamAs<const char>(mp2);
}
