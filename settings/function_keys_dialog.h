// The "Program Function Keys" dialog (399): the 48 function-key programs, one level at a time.
#pragma once

#include "platform/ui/window.h"
#include "resources/dialog_ids.h"
#include "settings/user_profile.h"

#include <array>
#include <cstdint>
#include <memory>

// Dialog-private messages, sent by the dialog to itself. mp1: shift level 0..3.
enum FunctionKeysDialogMsg : Msg {
    UM_FKEYSTORE = MSG_USER + 0, // controls -> working copy of that level
    UM_FKEYLOAD = MSG_USER + 1,  // working copy of that level -> controls
};

// The texts the dialog lets the user type, and how many characters of them it stores.
constexpr uint32_t FKEY_TEXT_LIMIT = 98;
constexpr size_t FKEY_STORED_TEXT_SIZE = 98; // with the terminator: at most 97 characters

using FunctionKeyTable = std::array<FunctionKeyEntry, FUNCTION_KEY_COUNT>;

// One opening of the dialog: the working copy exists from its initialisation to OK or
// Cancel, and every level's edits live in it until then.
struct FunctionKeysDialogState {
    std::unique_ptr<FunctionKeyTable> working;
    int level = 0; // the level shown
};

// Modal, owned by `owner`. 1: the table was stored into the live record, 2: cancelled.
uint32_t RunFunctionKeysDialog(Window owner);
// MSG_INITDIALOG's mp2 is the FunctionKeysDialogState of this opening.
MsgResult FKEYSDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
