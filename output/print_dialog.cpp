// The Print dialog procedure and its two states.
#include "output/print_dialog.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "output/print_text.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"

// Set and cleared on the user-interface thread only.
static bool g_printing = false;

// Returns the dialog to idle, both at creation and each time it is closed while no job runs.
// Clearing g_printCancel matters most: PrintText tests the flag before its first line and does not
// clear it, so a leftover 1 would end the next job with nothing printed.
static void reset(Window dlg) {
    g_printCancel = 0;
    EnableItem(dlg, IDC_PRINT_OK, true);
    EnableItem(dlg, IDC_PRINT_CANCEL, true);
    SetItemText(dlg, IDC_PRINT_STATUS, "Press OK to print marked area.");
    SetWindowText(dlg, "Zelvon");
    SetItemFocus(dlg, IDC_PRINT_OK);
}

static MsgResult on_ok(Window dlg) {
    if (g_printing)
        return 0;
    EnableItem(dlg, IDC_PRINT_OK, false);
    EnableMenuItem(g_app.frame, CMD_PRINT_MARKED, false);
    // From here until on_done, Cancel means "stop the job" instead of "close the dialog", and a
    // second OK is ignored.
    g_printing = true;
    SetItemText(dlg, IDC_PRINT_STATUS, "Printing...");
    // Without an engine to answer, answer as a failed request would, or the dialog stays
    // in its printing state for good.
    if (!g_app.engine || !PostMsg(g_app.engine, UM_PRINTMARKED, dlg, 0))
        PostMsg(dlg, UM_DONE, UM_PRINTMARKED, 0);
    return 0;
}

static MsgResult on_cancel(Window dlg) {
    if (g_printing) {
        EnableItem(dlg, IDC_PRINT_CANCEL, false);
        SetItemText(dlg, IDC_PRINT_STATUS, "Stopping print...");
        // Only a flag: PrintText reads it between lines, so the dialog stays up, with Cancel
        // disabled, until the engine's UM_DONE arrives.
        g_printCancel = 1;
        return 0;
    }
    reset(dlg);
    ShowWindow(dlg, false);
    ActivateWindow(g_app.frame);
    return 0;
}

static MsgResult on_done(Window dlg, MsgParam result) {
    if (result == 0)
        SoundAlarm(Alarm::Note);
    // Must be cleared before the Cancel command posted below is handled: on_cancel then takes its
    // idle branch, which resets and hides the dialog. Were it still set, the dialog would stay at
    // "Stopping print...".
    g_printing = false;
    EnableMenuItem(g_app.frame, CMD_PRINT_MARKED, true);
    PostMsg(dlg, MSG_COMMAND, IDC_PRINT_CANCEL, CMDSRC_PUSHBUTTON);
    return 0;
}

static MsgResult on_command(Window dlg, MsgParam id) {
    switch (id) {
    case IDC_PRINT_OK: return on_ok(dlg);
    case IDC_PRINT_CANCEL: return on_cancel(dlg);
    default: return 0;
    }
}

MsgResult PRINTDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: reset(dlg); return 0;
    case MSG_COMMAND: return on_command(dlg, mp1);
    case UM_DONE: return on_done(dlg, mp2);
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

Window LoadPrintDialog(Window owner) {
    return LoadDialog(owner, DLG_PRINT, PRINTDLGPROC, 0);
}

void ShowPrintDialog(Window dlg) {
    if (!dlg)
        return;
    ShowWindow(dlg, true);
    ActivateWindow(dlg);
}

// PrinterSetupCommand asks this so that it does not enable the print menu item during a job.
bool PrintDialogPrinting() {
    return g_printing;
}
