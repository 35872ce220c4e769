// HFILESDLGPROC: the dialog works on the live record and asks the engine for the make and
// the load, staying open and disabled while they run.
#include "structs/header_files_dialog.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/dialog_text.h"
#include "core/engine_messages.h"
#include "core/text_trim.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"
#include "structs/layout_loading.h"

#include <cstdio>

// One line of work text; the stored fields hold 259 characters.
static constexpr size_t kWorkTextSize = 400;
// Set on both entry fields in on_init, so a text read back fits a kWorkTextSize buffer with its
// terminator.
static constexpr uint32_t kFieldTextLimit = 259;

// Set when OK was pressed in this run of the dialog: the dialog closes once a load reported.
static uint32_t g_okPressed = 0;

static void alert(Window dlg, const char *caption, const char *text) {
    ShowMessageBox(dlg, caption, text, BoxIcon::None);
}

// The callers leave these three enabled only while the built-in layout source is selected and the
// dialog itself is enabled.
static void enable_integer_size(Window dlg, bool enable) {
    for (uint32_t id : {IDC_HF_INT2, IDC_HF_INT4, IDC_HF_INTSIZE_GROUP})
        EnableItem(dlg, id, enable);
}

static MsgResult on_init(Window dlg) {
    // The flag is static and outlives a run of the dialog; a value left from an earlier OK would
    // close this run after its first Apply.
    g_okPressed = 0;
    SetItemTextLimit(dlg, IDC_HF_MAKE_COMMAND, kFieldTextLimit);
    SetItemTextLimit(dlg, IDC_HF_MAKE_OUTPUT, kFieldTextLimit);
    SetItemText(dlg, IDC_HF_MAKE_COMMAND, FixedText(g_profile.makeCommand));
    SetItemText(dlg, IDC_HF_MAKE_OUTPUT, FixedText(g_profile.makeOutputFile));
    SetItemCheck(dlg, IDC_HF_ENABLE, g_profile.structFlags & STRUCT_FORMATTING_ENABLED);
    if (g_profile.integerSize == 2) {
        SetItemCheck(dlg, IDC_HF_INT2, true);
    } else {
        // Any stored size other than 2 becomes 4 at once in the live record, so a stored 0 reads 4
        // even if the dialog is then cancelled.
        g_profile.integerSize = 4;
        SetItemCheck(dlg, IDC_HF_INT4, true);
    }
    const bool listing = g_profile.structFlags & USE_LISTING_PARSER;
    SetItemCheck(dlg, listing ? IDC_HF_LISTING : IDC_HF_BUILTIN, true);
    enable_integer_size(dlg, ItemChecked(dlg, IDC_HF_BUILTIN));
    return 0;
}

// `text` must have room for kWorkTextSize characters, whatever field is read.
static void read_trimmed(Window dlg, uint32_t id, char *text) {
    GetItemText(dlg, id, text, kWorkTextSize);
    TrimLeft(text);
    TrimRight(text);
}

static MsgResult on_store(Window dlg) {
    // With formatting off only the flag changes; the other controls are not read, so edits made in
    // them are dropped.
    if (!ItemChecked(dlg, IDC_HF_ENABLE)) {
        g_profile.structFlags &= ~STRUCT_FORMATTING_ENABLED;
        return 1;
    }
    g_profile.structFlags |= STRUCT_FORMATTING_ENABLED;
    char text[kWorkTextSize];
    read_trimmed(dlg, IDC_HF_MAKE_COMMAND, text);
    StoreText(g_profile.makeCommand, text);
    read_trimmed(dlg, IDC_HF_MAKE_OUTPUT, text);
    StoreText(g_profile.makeOutputFile, text);
    // Tested after trimming and storing, so a name of blanks alone counts as empty. A return of 0
    // keeps on_apply from starting the make.
    if (!g_profile.makeOutputFile[0]) {
        alert(dlg, "Zelvon", "Need a make output file name.");
        return 0;
    }
    if (ItemChecked(dlg, IDC_HF_LISTING))
        g_profile.structFlags |= USE_LISTING_PARSER;
    else
        g_profile.structFlags &= ~USE_LISTING_PARSER;
    g_profile.integerSize = ItemChecked(dlg, IDC_HF_INT4) ? 4 : 2;
    return 1;
}

// Posts a request with the dialog as requester; without an engine to answer, answers it as
// a failure would be answered, or the dialog would stay disabled for good.
static void request(Window dlg, Msg msg, MsgParam failed) {
    // The substitute answer has the shape on_done expects: the request as code, then the result.
    // The caller supplies the failure value because the two requests differ: 1 is a failed make,
    // where 0 means success, and 0 is a failed load, where 1 means success.
    if (!g_app.engine || !PostMsg(g_app.engine, msg, dlg, 0))
        PostMsg(dlg, UM_DONE, msg, failed);
}

static MsgResult on_apply(Window dlg) {
    // The item stays disabled from here until on_load_done sees a result of 1.
    EnableMenuItem(g_app.frame, CMD_STRUCT_LIST, false);
    if (!SendMsg(dlg, UM_STOREHFILES))
        return 0;
    if (g_profile.structFlags & STRUCT_FORMATTING_ENABLED) {
        // Sent, not posted: the controls are disabled before the make is requested, so no second
        // Apply can slip in between.
        SendMsg(dlg, UM_DLGDISABLE);
        g_app.busy = 1;
        request(dlg, UM_STARTMAKE, 1);
    } else {
        DismissDialog(dlg, 1);
    }
    return 0;
}

static MsgResult on_ok(Window dlg) {
    g_okPressed = 1;
    // Stored before the flag is tested, because the test below must see the check box as it stands
    // now, not the setting from before.
    SendMsg(dlg, UM_STOREHFILES);
    if (g_profile.structFlags & STRUCT_FORMATTING_ENABLED)
        return SendMsg(dlg, MSG_COMMAND, IDC_HF_APPLY, CMDSRC_PUSHBUTTON);
    EnableMenuItem(g_app.frame, CMD_STRUCT_LIST, false);
    ShowWindow(g_app.structListDialog, false);
    DismissDialog(dlg, 1);
    return 0;
}

static MsgResult on_command(Window dlg, MsgParam id) {
    // While the make or the load runs the dialog is disabled; Esc or the close button must
    // not end it before the engine has answered.
    if (!IsWindowEnabled(dlg))
        return 0;
    switch (id) {
    case IDC_HF_OK: return on_ok(dlg);
    case IDC_HF_APPLY: return on_apply(dlg);
    // Cancel restores nothing: whatever an earlier Apply stored stays in the live record.
    case IDC_HF_CANCEL: DismissDialog(dlg, 2); return 0;
    default: return 0;
    }
}

static MsgResult on_control(Window dlg, MsgParam mp1) {
    const uint32_t id = ControlId(mp1);
    if (id == IDC_HF_LISTING || id == IDC_HF_BUILTIN)
        enable_integer_size(dlg, id == IDC_HF_BUILTIN);
    return 0;
}

static MsgResult on_enable(Window dlg, bool enable) {
    // While a request is running an enable acts as a disable, so the answer handlers must clear
    // g_app.busy before they send UM_DLGENABLE.
    const bool on = enable && !g_app.busy;
    EnableWindow(dlg, on);
    for (uint32_t id : {IDC_HF_ENABLE, IDC_HF_LISTING, IDC_HF_BUILTIN, IDC_HF_MAKE_COMMAND,
                        IDC_HF_MAKE_OUTPUT, IDC_HF_APPLY, IDC_HF_OK, IDC_HF_CANCEL, IDC_HF_HELP})
        EnableItem(dlg, id, on);
    // With the listing source selected the integer size items are already disabled and must stay
    // so when the rest comes back.
    if (ItemChecked(dlg, IDC_HF_BUILTIN))
        enable_integer_size(dlg, on);
    if (on) {
        ShowWindow(dlg, true);
        SetFocus(dlg);
    }
    return 0;
}

// A status of 0 goes straight on to the load with the dialog still disabled. Any other status
// reports the error and hands the dialog back, and it stays open even if OK started the make.
static MsgResult on_make_done(Window dlg, MsgParam status) {
    if (status == 0) {
        g_app.busy = 1;
        request(dlg, UM_PARSEHEADERS, 0);
        return 0;
    }
    SoundAlarm(Alarm::Note);
    char text[80];
    std::snprintf(text, sizeof text, "Error result %d running the make.", int(status));
    alert(dlg, "Zelvon", text);
    g_app.busy = 0;
    SendMsg(dlg, UM_DLGENABLE);
    return 0;
}

static MsgResult on_load_done(Window dlg, MsgParam result) {
    if (result == 0) {
        int line = 0;
        // One byte more than the stored field, which may fill its whole length without a
        // terminator.
        char file[sizeof g_profile.makeOutputFile + 1];
        LastParseError(&line, file, sizeof file);
        char text[sizeof file + 64];
        std::snprintf(text, sizeof text, "Near line %d in file %s\n", line, file);
        alert(dlg, "Parsing Error", text);
    }
    EnableMenuItem(g_app.frame, CMD_STRUCT_LIST, result == 1);
    g_app.busy = 0;
    SendMsg(dlg, UM_DLGENABLE);
    // After OK the dialog closes whether the load succeeded or failed; after Apply it stays open
    // for further changes.
    if (g_okPressed == 1)
        DismissDialog(dlg, 1);
    return 0;
}

static MsgResult on_done(Window dlg, MsgParam code, MsgParam result) {
    switch (code) {
    case UM_STARTMAKE: return on_make_done(dlg, result);
    case UM_PARSEHEADERS: return on_load_done(dlg, result);
    default: return 0;
    }
}

// Apply runs as a chain of messages: UM_STOREHFILES stores the controls, UM_DLGDISABLE locks the
// dialog, UM_STARTMAKE goes to the engine, and its UM_DONE leads to UM_PARSEHEADERS, whose own
// UM_DONE unlocks the dialog again.
MsgResult HFILESDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: return on_init(dlg);
    case MSG_COMMAND: return on_command(dlg, mp1);
    case MSG_CONTROL: return on_control(dlg, mp1);
    case UM_STOREHFILES: return on_store(dlg);
    case UM_DLGDISABLE: return on_enable(dlg, false);
    case UM_DLGENABLE: return on_enable(dlg, true);
    case UM_DONE: return on_done(dlg, mp1, mp2);
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

uint32_t RunHeaderFilesDialog(Window owner) {
    return RunDialog(owner, DLG_HEADER_FILES, HFILESDLGPROC, 0);
}
