// The "Printer Setup" dialog procedure.
#include "output/queue_dialog.h"

#include "core/dialog_text.h"
#include "platform/ui/dialog.h"

// Lets the user pick a print queue from a modal list. RunPrinterSetupDialog keeps a QueueChoice on
// its stack and passes its address to the dialog procedure, which stores it in the window word at
// initialisation. The handlers read it back from there, and OK writes the chosen name through it.
struct QueueChoice {
    const std::vector<PrintQueueInfo> *queues;
    int32_t selected;
    char *name;
    size_t size;
};

static QueueChoice *choice_of(Window dlg) {
    return WindowWordAs<QueueChoice>(dlg);
}

static MsgResult on_init(Window dlg, MsgParam param) {
    // Has to come first: choice_of reads this word on the next line.
    SetWindowWord(dlg, param);
    const QueueChoice *c = choice_of(dlg);
    ListClear(dlg, IDC_QUEUE_LIST);
    // Appended in vector order, so a list index is also an index into `queues`, as on_ok assumes.
    for (const PrintQueueInfo &q : *c->queues)
        ListAppend(dlg, IDC_QUEUE_LIST, q.comment.empty() ? q.name : q.comment);
    ListSelect(dlg, IDC_QUEUE_LIST, c->selected);
    SetItemFocus(dlg, IDC_QUEUE_LIST);
    return 0;
}

static MsgResult on_ok(Window dlg) {
    const QueueChoice *c = choice_of(dlg);
    int32_t selected = ListSelection(dlg, IDC_QUEUE_LIST);
    // The sign is tested before the cast, which would turn -1 into a huge index. With no valid
    // selection the dialog still ends with 1.
    if (selected >= 0 && size_t(selected) < c->queues->size())
        StoreText(c->name, c->size, (*c->queues)[size_t(selected)].name);
    DismissDialog(dlg, 1);
    return 0;
}

static MsgResult on_control(Window dlg, MsgParam mp1, MsgParam mp2) {
    if (ControlId(mp1) == IDC_QUEUE_LIST && ControlCode(mp1) == CN_ENTER)
        return on_ok(dlg);
    return DefaultDialogProc(dlg, MSG_CONTROL, mp1, mp2);
}

static MsgResult on_command(Window dlg, MsgParam id) {
    switch (id) {
    case 1: return on_ok(dlg);
    default: return DefaultDialogProc(dlg, MSG_COMMAND, id, 0); // Cancel ends with 2
    }
}

MsgResult QUEUEDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: return on_init(dlg, mp2);
    case MSG_CONTROL: return on_control(dlg, mp1, mp2);
    case MSG_COMMAND: return on_command(dlg, mp1);
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

uint32_t RunPrinterSetupDialog(Window owner, const std::vector<PrintQueueInfo> &queues,
                               int32_t selected, char *name, size_t size) {
    QueueChoice choice{&queues, selected, name, size};
    return RunDialog(owner, DLG_PRINTER_SETUP, QUEUEDLGPROC, ParamOf(&choice));
}
