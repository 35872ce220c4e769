// Messages of the client window (ZelvonClientWindow) and the notifications it receives.
#pragma once

#include "platform/ui/desktop.h"
#include "platform/ui/window.h"

enum ClientMsg : Msg {
    //                                  mp1            mp2      sender
    UM_DONE = MSG_USER + 0,          // request code   result   engine, =|  (code 0: started)
    UM_ENABLE = MSG_USER + 2,        // 0              0        client itself, =>
    UM_DISABLE = MSG_USER + 3,       // 0              0        client itself, =>
    UM_RECEIVEENDED = MSG_USER + 9,  // 0              0        receive thread, =|
    UM_PARSEERROR = MSG_USER + 31,   // 0              0        engine (forwarded), =|
    UM_STATUS = MSG_USER + 34,       // 0              0        client, engine, =|
    UM_BREAKREFUSED = MSG_USER + 50, // 0              0        engine alert range, =|
    UM_FILENOTFOUND = MSG_USER + 51, // 0              0        engine alert range, =|
    UM_OPENFAILED = MSG_USER + 52,   // request code   0        engine alert range, =|
    UM_LINKBROKEN = MSG_USER + 53,   // request code   0        engine alert range, =|
    UM_SAVEFAILED = MSG_USER + 54,   // 0              0        engine alert range, =|
    UM_LOGFAILED = MSG_USER + 55,    // 0              0        a log writer, =| (LogFailure)
    UM_NOTFOUND = MSG_USER + 70,     // 0              0        engine, a search found nothing, =|
    UM_PASTE = MSG_USER + 80,        // 1 selection, 0 clipboard  0  the command line, =>
    UM_PASTENEXT = MSG_USER + 81,    // 0              0        client itself, =| (pasted lines)
    UM_RAWBYTES = MSG_USER + 82,     // 0              0        receive thread, =| (hex view)
    UM_DROPHEXVIEW = MSG_USER + 83,  // 0              0        engine at its close, =>
};

// UM_PASTE: the command line is to paste the clipboard or the selection.
inline void SendPaste(Window client, ClipboardKind kind) {
    SendMsg(client, UM_PASTE, kind == ClipboardKind::Selection ? 1 : 0);
}
inline ClipboardKind PasteKindOf(MsgParam mp1) {
    return mp1 ? ClipboardKind::Selection : ClipboardKind::Clipboard;
}

// Dialog-private messages of the dialogs that make engine requests.
enum DialogMsg : Msg {
    UM_DLGDISABLE = MSG_USER + 4,
    UM_DLGENABLE = MSG_USER + 5,
};
