// The "Logfile Settings" dialog procedure and its engine requests.
#include "output/log_dialog.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/dialog_text.h"
#include "core/engine_messages.h"
#include "core/log_file.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "settings/user_profile.h"

#include <string>

// Button 1 opens the log only while the box is on and no log is open; otherwise it is "OK".
static void relabel(Window dlg) {
    const bool opens = ItemChecked(dlg, IDC_LOG_ENABLE) && !LogIsOpen();
    SetItemText(dlg, IDC_LOG_OVERWRITE, opens ? "Overwrite" : "OK");
    EnableItem(dlg, IDC_LOG_APPEND, opens);
}

static MsgResult on_init(Window dlg, MsgParam mp1, MsgParam mp2) {
    SetItemTextLimit(dlg, IDC_LOG_FILENAME, LOG_NAME_TEXT_LIMIT);
    SetItemText(dlg, IDC_LOG_FILENAME, FixedText(g_profile.logFileName));
    SetItemCheck(dlg, IDC_LOG_ENABLE, LogIsOpen());
    SetItemText(dlg, IDC_LOG_OVERWRITE, "OK");
    EnableItem(dlg, IDC_LOG_APPEND, false);
    return DefaultDialogProc(dlg, MSG_INITDIALOG, mp1, mp2);
}

static MsgResult on_control(Window dlg, MsgParam mp1, MsgParam mp2) {
    if (ControlId(mp1) == IDC_LOG_ENABLE) {
        relabel(dlg);
        return 0;
    }
    return DefaultDialogProc(dlg, MSG_CONTROL, mp1, mp2);
}

static void set_controls_enabled(Window dlg, bool enable) {
    EnableWindow(dlg, enable);
    for (uint32_t id : {IDC_LOG_OVERWRITE, IDC_LOG_CANCEL, IDC_LOG_APPEND, IDC_LOG_ENABLE})
        EnableItem(dlg, id, enable);
}

// Set while a request that never reached the engine is answered as a failed one: no open
// was tried, so the log's latest failure is an older one's and says nothing about this.
static bool g_notAsked = false;

// Disables the dialog and hands the request to the engine, whose UM_DONE re-enables it.
static void request(Window dlg, Msg msg, MsgParam arg) {
    SendMsg(dlg, UM_DLGDISABLE, 0, 0);
    // Without an engine to answer, answer as a failed request would, or the dialog stays
    // disabled for good.
    if (!g_app.engine || !PostMsg(g_app.engine, msg, dlg, arg)) {
        g_notAsked = true;
        SendMsg(dlg, UM_DONE, msg, 0);
        g_notAsked = false;
    }
}

static MsgResult on_open_or_ok(Window dlg, MsgParam button) {
    char name[LOG_NAME_TEXT_LIMIT];
    GetItemText(dlg, IDC_LOG_FILENAME, name, sizeof name);
    StoreText(g_profile.logFileName, name);
    const bool on = ItemChecked(dlg, IDC_LOG_ENABLE);
    const bool open = LogIsOpen();
    if (on && !open)
        request(dlg, UM_OPENLOG, button);
    else if (!on && open)
        request(dlg, UM_CLOSELOG, 0);
    else
        // A name changed while logging takes effect the next time the log is opened.
        DismissDialog(dlg, 1);
    return 0;
}

static MsgResult on_command(Window dlg, MsgParam id) {
    // While a request is pending the dialog is disabled; a close from the window manager
    // must not end it before the engine has answered.
    if (!IsWindowEnabled(dlg))
        return 0;
    switch (id) {
    case IDC_LOG_OVERWRITE:
    case IDC_LOG_APPEND: return on_open_or_ok(dlg, id);
    case IDC_LOG_CANCEL: DismissDialog(dlg, 2); return 0;
    default: return 0;
    }
}

static MsgResult on_done(Window dlg, MsgParam request, MsgParam result) {
    SendMsg(dlg, UM_DLGENABLE, 0, 0);
    if (request == UM_CLOSELOG || (request == UM_OPENLOG && result != 0)) {
        DismissDialog(dlg, 1);
        return 0;
    }
    if (request == UM_OPENLOG) {
        // The box stays on: the user may fix the name and press a button again, or cancel.
        // The reason, naming the file, goes on the line below the alert's own text.
        SoundAlarm(Alarm::Note);
        std::string text = "Log file open error.";
        if (std::string why = g_notAsked ? std::string() : LogFailure(); !why.empty())
            text += "\n" + why;
        ShowMessageBox(dlg, "Zelvon", text, BoxIcon::None);
    }
    return 0;
}

MsgResult LOGDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: return on_init(dlg, mp1, mp2);
    case MSG_CONTROL: return on_control(dlg, mp1, mp2);
    case MSG_COMMAND: return on_command(dlg, mp1);
    case UM_DLGDISABLE: set_controls_enabled(dlg, false); return 0;
    case UM_DLGENABLE: set_controls_enabled(dlg, true); return 0;
    case UM_DONE: return on_done(dlg, mp1, mp2);
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

uint32_t RunLogDialog(Window owner) {
    return RunDialog(owner, DLG_LOGFILE_SETTINGS, LOGDLGPROC, 0);
}
