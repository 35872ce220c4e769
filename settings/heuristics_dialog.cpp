// The "Zelvon Heuristics" dialog procedure.
#include "settings/heuristics_dialog.h"

#include "core/app_state.h"
#include "core/dialog_text.h"
#include "platform/ui/dialog.h"
#include "settings/list_choice.h"
#include "settings/ok_cancel_dialog.h"
#include "settings/user_profile.h"

#include <string>

// Shows the time-outs, buffer length, delimiters and shortest saved command of g_profile, and
// writes them back on OK. OkCancelDialogProc calls fill when the dialog opens and store on OK; as
// store has no failing path, OK closes the dialog. PublishLineSettings comes last in store, once
// all the fields hold their new values.
static void fill(Window dlg) {
    FillNumberRange(dlg, IDC_HEUR_COM_TIMEOUT, 2, 18, 2, g_profile.comTimeout);
    FillNumberRange(dlg, IDC_HEUR_COM_SPECIAL_TIMEOUT, 10, 450, 5, g_profile.comSpecialTimeout);
    FillNumberDoubling(dlg, IDC_HEUR_BUFFER_LENGTH, 32, 16384, g_profile.bufferLength);
    SetItemTextLimit(dlg, IDC_HEUR_DELIMITERS, DELIMITERS_TEXT_LIMIT);
    SetItemText(dlg, IDC_HEUR_DELIMITERS, FixedText(g_profile.delimiters));
    SetItemTextLimit(dlg, IDC_HEUR_MIN_COMMAND, MIN_COMMAND_TEXT_LIMIT);
    SetItemText(dlg, IDC_HEUR_MIN_COMMAND, std::to_string(g_profile.minSavedCommandLength));
}

// Each list gets the current setting as its fallback: a comTimeout of 7 is none of 2, 4, ... 18,
// so nothing is selected and OK leaves it at 7 unless the user picks an item.
static bool store(Window dlg) {
    g_profile.bufferLength = SelectedNumber(dlg, IDC_HEUR_BUFFER_LENGTH, g_profile.bufferLength);
    g_profile.comSpecialTimeout =
        SelectedNumber(dlg, IDC_HEUR_COM_SPECIAL_TIMEOUT, g_profile.comSpecialTimeout);
    g_profile.comTimeout = SelectedNumber(dlg, IDC_HEUR_COM_TIMEOUT, g_profile.comTimeout);
    char delimiters[sizeof g_profile.delimiters];
    GetItemText(dlg, IDC_HEUR_DELIMITERS, delimiters, sizeof delimiters);
    StoreText(g_profile.delimiters, delimiters);
    // An empty or non-numeric field keeps the old limit; a number is clamped to 0..50.
    char text[16];
    GetItemText(dlg, IDC_HEUR_MIN_COMMAND, text, sizeof text);
    int32_t length = 0;
    if (ParseWholeNumber(text, &length)) {
        // Narrowing comes before the clamp, so 40000 would turn negative and end as 0. The
        // two-character limit of the field keeps typed numbers to 99, which becomes 50.
        length = int16_t(length);
        if (length <= 0)
            length = 0;
        if (length >= MIN_COMMAND_LENGTH_MAX)
            length = MIN_COMMAND_LENGTH_MAX;
        g_profile.minSavedCommandLength = uint32_t(length);
    }
    PublishLineSettings();
    return true;
}

MsgResult HEURISTICSDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    static constexpr OkCancelDialog dialog = {fill, store};
    return OkCancelDialogProc(dialog, dlg, msg, mp1, mp2);
}

uint32_t RunHeuristicsDialog(Window owner) {
    return RunDialog(owner, DLG_HEURISTICS, HEURISTICSDLGPROC, 0);
}
