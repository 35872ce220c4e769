// The "Program Function Keys" dialog procedure.
#include "settings/function_keys_dialog.h"

#include "core/app_state.h"
#include "core/dialog_text.h"
#include "platform/ui/dialog.h"
#include "settings/user_profile.h"

#include <cstring>

// Edits a private copy of the function-key table, one shift level of twelve rows at a time.
// on_init copies the profile's table into the working copy, and UM_FKEYLOAD and UM_FKEYSTORE move
// one level between that copy and the controls. The same controls serve all levels, so the shown
// level has to be stored before another is loaded. OK copies the working table back to g_profile;
// Cancel only frees it.
static constexpr int KEYS_PER_LEVEL = 12;

static FunctionKeysDialogState *state_of(Window dlg) {
    return WindowWordAs<FunctionKeysDialogState>(dlg);
}

// Levels count from 0 and keys from 1: level 2, key 3 is entry 2 * 12 + 3 - 1 = 26. The caller has
// checked the level and that the working copy exists.
static FunctionKeyEntry &working_entry(FunctionKeysDialogState *s, int level, int key) {
    return (*s->working)[size_t(level * KEYS_PER_LEVEL + key - 1)];
}

static void enable_row(Window dlg, int key, bool enable) {
    EnableItem(dlg, IDC_FKEY_TEXT_BASE + key, enable);
    EnableItem(dlg, IDC_FKEY_ENTER_BASE + key, enable);
    EnableItem(dlg, IDC_FKEY_LABEL_BASE + key, enable);
}

static MsgResult on_load(Window dlg, int level) {
    FunctionKeysDialogState *s = state_of(dlg);
    // The level comes in as a message parameter, hence the range check. Once OK or Cancel has
    // freed the working copy, the message does nothing.
    if (!s || !s->working || level < 0 || level > 3)
        return 0;
    for (int k = 1; k <= KEYS_PER_LEVEL; ++k) {
        const FunctionKeyEntry &e = working_entry(s, level, k);
        SetItemTextLimit(dlg, IDC_FKEY_TEXT_BASE + k, FKEY_TEXT_LIMIT);
        SetItemText(dlg, IDC_FKEY_TEXT_BASE + k, FixedText(e.text));
        // Only the low 16 bits count, so 0x10000 shows as unchecked. on_store writes back a plain
        // 1 or 0.
        SetItemCheck(dlg, IDC_FKEY_ENTER_BASE + k, (e.submitWithEnter & 0xFFFF) != 0);
        // A row disabled for the level shown before must come back; the second loop then disables
        // the reserved keys of this level.
        enable_row(dlg, k, true);
    }
    for (int k = 1; k <= KEYS_PER_LEVEL; ++k)
        if (IsReservedFunctionKey(level * KEYS_PER_LEVEL + k - 1))
            enable_row(dlg, k, false);
    return 0;
}

static MsgResult on_store(Window dlg, int level) {
    FunctionKeysDialogState *s = state_of(dlg);
    if (!s || !s->working || level < 0 || level > 3)
        return 0;
    for (int k = 1; k <= KEYS_PER_LEVEL; ++k) {
        FunctionKeyEntry &e = working_entry(s, level, k);
        // Reserved rows are read back too; being disabled, they still hold their text.
        GetItemText(dlg, IDC_FKEY_TEXT_BASE + k, e.text, FKEY_STORED_TEXT_SIZE);
        e.submitWithEnter = ItemChecked(dlg, IDC_FKEY_ENTER_BASE + k) ? 1 : 0;
    }
    return 0;
}

static MsgResult on_init(Window dlg, FunctionKeysDialogState *s) {
    if (!s)
        return 0;
    SetWindowWordTo(dlg, s);
    SetItemCheck(dlg, IDC_FKEY_LEVEL_NONE, true);
    s->level = 0;
    s->working = std::make_unique<FunctionKeyTable>();
    std::memcpy(s->working->data(), g_profile.functionKeys, sizeof g_profile.functionKeys);
    // on_load fetches the state from the window word and reads the working copy, so both must be
    // set before this message is sent.
    SendMsg(dlg, UM_FKEYLOAD, 0, 0);
    SetItemFocus(dlg, IDC_FKEY_TEXT_BASE + 2);
    return 1; // the focus is set
}

static MsgResult on_control(Window dlg, MsgParam mp1, MsgParam mp2) {
    const uint32_t id = ControlId(mp1);
    FunctionKeysDialogState *s = state_of(dlg);
    if (s && ControlCode(mp1) == CN_CLICKED && id >= IDC_FKEY_LEVEL_NONE &&
        id <= IDC_FKEY_LEVEL_ALT) {
        const int level = int(id - IDC_FKEY_LEVEL_NONE);
        if (level != s->level) {
            // s->level still names the level on screen here. Going from 0 to 2 stores level 0,
            // then loads level 2; changing s->level first would write the old texts into the new
            // level.
            SendMsg(dlg, UM_FKEYSTORE, MsgParam(s->level), 0);
            s->level = level;
            SendMsg(dlg, UM_FKEYLOAD, MsgParam(level), 0);
        }
    }
    return DefaultDialogProc(dlg, MSG_CONTROL, mp1, mp2);
}

static MsgResult on_command(Window dlg, MsgParam id) {
    FunctionKeysDialogState *s = state_of(dlg);
    if (!s || !s->working)
        return 0;
    switch (id) {
    case DID_OK:
        // Edits on the visible level are still only in the controls, since nothing but a level
        // change stores them earlier.
        SendMsg(dlg, UM_FKEYSTORE, MsgParam(s->level), 0);
        std::memcpy(g_profile.functionKeys, s->working->data(), sizeof g_profile.functionKeys);
        s->working.reset();
        DismissDialog(dlg, 1);
        return 0;
    case DID_CANCEL:
        s->working.reset();
        DismissDialog(dlg, 2);
        return 0;
    default: return 0;
    }
}

MsgResult FKEYSDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_INITDIALOG: return on_init(dlg, ParamAs<FunctionKeysDialogState>(mp2));
    case MSG_CONTROL: return on_control(dlg, mp1, mp2);
    case MSG_COMMAND: return on_command(dlg, mp1);
    case UM_FKEYSTORE: return on_store(dlg, int(mp1));
    case UM_FKEYLOAD: return on_load(dlg, int(mp1));
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

uint32_t RunFunctionKeysDialog(Window owner) {
    // The window word points to this local object, so it has to outlive the dialog; RunDialog
    // returns only when the modal dialog has ended.
    FunctionKeysDialogState state;
    return RunDialog(owner, DLG_FUNCTION_KEYS, FKEYSDLGPROC, ParamOf(&state));
}
