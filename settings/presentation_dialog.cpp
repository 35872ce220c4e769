// The "Presentation Parameters " dialog procedure.
#include "settings/presentation_dialog.h"

#include "core/app_state.h"
#include "core/display_messages.h"
#include "platform/ui/dialog.h"
#include "settings/list_choice.h"
#include "settings/ok_cancel_dialog.h"
#include "settings/user_profile.h"

// Lets the user pick two font sizes held in g_profile. The two callbacks, one filling the lists
// from the record and one writing the choices back, are handed as a pair to the shared OK/Cancel
// procedure, which RunPresentationDialog runs over its owner.
static void fill(Window dlg) {
    FillNumberList(dlg, IDC_PRES_DISPLAY_SIZE, FONT_SIZE_LIST, g_profile.displayFontSize);
    FillNumberList(dlg, IDC_PRES_PRINT_SIZE, FONT_SIZE_LIST, g_profile.printFontSize);
}

// Has no refusing path, so it returns true whatever is selected. The print size, unlike the
// display size, is only stored and sends no message.
static bool store(Window dlg) {
    g_profile.displayFontSize =
        SelectedNumber(dlg, IDC_PRES_DISPLAY_SIZE, g_profile.displayFontSize);
    // The display changes its font now, while the dialog is still open.
    if (g_app.display)
        SendSetFontSize(g_app.display, g_profile.displayFontSize);
    g_profile.printFontSize = SelectedNumber(dlg, IDC_PRES_PRINT_SIZE, g_profile.printFontSize);
    return true;
}

MsgResult PRESENTATIONDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    static constexpr OkCancelDialog dialog = {fill, store};
    return OkCancelDialogProc(dialog, dlg, msg, mp1, mp2);
}

uint32_t RunPresentationDialog(Window owner) {
    return RunDialog(owner, DLG_PRESENTATION, PRESENTATIONDLGPROC, 0);
}
