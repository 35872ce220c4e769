// OkCancelDialogProc: the message switch the OK and Cancel settings dialogs have in common.
#include "settings/ok_cancel_dialog.h"

#include "platform/ui/dialog.h"
#include "resources/dialog_ids.h"

static MsgResult on_command(const OkCancelDialog &dialog, Window dlg, MsgParam id) {
    switch (id) {
    case DID_OK:
        if (dialog.store(dlg))
            DismissDialog(dlg, 1);
        return 0;
    default: return DefaultDialogProc(dlg, MSG_COMMAND, id, 0); // Cancel ends with 2
    }
}

MsgResult OkCancelDialogProc(const OkCancelDialog &dialog, Window dlg, Msg msg, MsgParam mp1,
                             MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: dialog.fill(dlg); return 0;
    case MSG_COMMAND: return on_command(dialog, dlg, mp1);
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}
