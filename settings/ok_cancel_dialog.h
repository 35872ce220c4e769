// The procedure shared by the settings dialogs whose only buttons are OK and Cancel.
#pragma once

#include "platform/ui/window.h"

// What such a dialog supplies: filling its controls when it opens, and storing them on OK.
// `store` returns false to keep the dialog open (having told the user what is wrong).
struct OkCancelDialog {
    void (*fill)(Window dlg);
    bool (*store)(Window dlg);
};

// MSG_INITDIALOG fills; OK stores and, when `store` took the values, dismisses with 1; any
// other command (Cancel, the close button) and message goes to DefaultDialogProc, so Cancel
// ends with 2.
MsgResult OkCancelDialogProc(const OkCancelDialog &dialog, Window dlg, Msg msg, MsgParam mp1,
                             MsgParam mp2);
