// SYSRQDLGPROC: the field takes one key; the first printable one typed ends the dialog.
#include "app/sysrq_dialog.h"

#include "platform/ui/dialog.h"
#include "resources/dialog_ids.h"

// The dialog's result for a key: above Cancel's 2, whatever the key.
static constexpr uint32_t kKeyResult = 0x100;

static MsgResult on_init(Window dlg) {
    SetItemTextLimit(dlg, IDC_SYSRQ_KEY, 1);
    SetItemFocus(dlg, IDC_SYSRQ_KEY);
    return 0;
}

// SysRq's keys are letters, digits and a few signs; a blank or anything beyond ASCII is no
// key of it, and the field waits for the next.
static MsgResult on_key_typed(Window dlg) {
    char text[8] = {};
    GetItemText(dlg, IDC_SYSRQ_KEY, text, sizeof text);
    const unsigned char key = static_cast<unsigned char>(text[0]);
    if (key > ' ' && key < 0x7F && text[1] == 0) {
        DismissDialog(dlg, kKeyResult | key);
        return 0;
    }
    SetItemText(dlg, IDC_SYSRQ_KEY, "");
    return 0;
}

MsgResult SYSRQDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: return on_init(dlg);
    case MSG_CONTROL:
        if (ControlId(mp1) == IDC_SYSRQ_KEY && ControlCode(mp1) == CN_CHANGED)
            return on_key_typed(dlg);
        return 0;
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

uint32_t RunSysRqDialog(Window owner) {
    const uint32_t result = RunDialog(owner, DLG_SYSRQ, SYSRQDLGPROC, 0);
    return (result & kKeyResult) ? result & 0xFF : 0;
}
