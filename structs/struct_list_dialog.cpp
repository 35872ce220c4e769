// STRUCTLISTDLGPROC and its key filter, on the user-interface thread. The dialog reads the
// layout tables only while the engine is not rebuilding them: it tries for the layout lock
// and does nothing when a load holds it (the load refills the list when it ends).
#include "structs/struct_list_dialog.h"

#include "core/app_state.h"
#include "core/display_messages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_box.h"
#include "settings/user_profile.h"
#include "structs/layout_model.h"
#include "structs/layout_view.h"
#include "structs/line_output.h"
#include "structs/struct_list.h"

#include <cctype>
#include <climits>
#include <mutex>

// One line of work text.
static constexpr size_t kItemTextSize = 400;

static WindowProc g_listBaseProc = nullptr;

static bool selected_tag(Window dlg, char *tag) {
    const int32_t index = ListSelection(dlg, IDC_STRUCT_LIST);
    if (index < 0)
        return false;
    ListItemText(dlg, IDC_STRUCT_LIST, index, tag, kItemTextSize);
    return true;
}

static MsgResult on_select(Window dlg) {
    char tag[kItemTextSize];
    if (!selected_tag(dlg, tag))
        return 0;
    std::shared_lock lock(g_layoutLock, std::try_to_lock);
    if (lock)
        g_currentStruct = hFindStruct(tag);
    return 0;
}

static void show_layout_line(void *, const char *text, LogFormat log) {
    ShowLine(text, log);
}

static MsgResult on_show_layout(Window dlg) {
    char tag[kItemTextSize];
    if (!selected_tag(dlg, tag))
        return 0;
    std::shared_lock lock(g_layoutLock, std::try_to_lock);
    if (!lock)
        return 0;
    const StructEntry *s = hFindStruct(tag);
    if (!s)
        return 0;
    SendSetReview(g_app.display, false);
    FormatLayoutView(s, g_profile.structFlags & USE_LISTING_PARSER,
                     LineSink{show_layout_line, show_layout_line, nullptr});
    return 0;
}

// The nearest tag after the selection, continuing from the top, that begins with the letter
// or with an underscore and the letter, in either case. The selected tag itself comes last.
static MsgResult on_char(Window dlg, MsgParam mp1, MsgParam mp2) {
    const int ch = int(KeyChar(mp2));
    const int upper = ch <= UCHAR_MAX ? std::toupper(ch) : ch;
    const int lower = ch <= UCHAR_MAX ? std::tolower(ch) : ch;
    if (upper < 'A' || upper > 'Z')
        return DefaultDialogProc(dlg, MSG_KEY, mp1, mp2);
    const int32_t selection = ListSelection(dlg, IDC_STRUCT_LIST);
    const int32_t count = ListCount(dlg, IDC_STRUCT_LIST);
    const char texts[4][3] = {
        {'_', char(lower), 0}, {'_', char(upper), 0}, {char(lower), 0}, {char(upper), 0}};
    int32_t best = INT32_MAX;
    for (const char *text : texts) {
        int32_t d = ListFindPrefix(dlg, IDC_STRUCT_LIST, selection + 1, text);
        if (d < 0 && selection >= 0) {
            d = ListFindPrefix(dlg, IDC_STRUCT_LIST, 0, text);
            if (d > selection)
                d = -1; // cannot happen: the first search would have found it
            else if (d >= 0)
                d += count;
        }
        if (d >= 0 && d < best)
            best = d;
    }
    if (best != INT32_MAX)
        ListSelect(dlg, IDC_STRUCT_LIST, best >= count ? best - count : best);
    return 1;
}

static MsgResult on_control(Window dlg, MsgParam mp1) {
    if (ControlId(mp1) != IDC_STRUCT_LIST)
        return 0;
    switch (ControlCode(mp1)) {
    case CN_SELECT: return on_select(dlg);
    case CN_ENTER: return SendMsg(dlg, UM_SHOWLAYOUT);
    default: return 0;
    }
}

static MsgResult on_command(Window dlg, MsgParam id, MsgParam mp2) {
    switch (id) {
    case IDC_STRUCT_VIEW: return SendMsg(dlg, UM_SHOWLAYOUT);
    case 1:
    case 2:
        // Hidden, not destroyed: the dialog lives for the whole run.
        ShowWindow(dlg, false);
        return DefaultDialogProc(dlg, MSG_COMMAND, id, mp2);
    default: return 0;
    }
}

MsgResult STRUCTLISTDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_CONTROL: return on_control(dlg, mp1);
    case MSG_COMMAND: return on_command(dlg, mp1, mp2);
    case MSG_KEY: return (mp1 & KF_KEYUP) ? 0 : on_char(dlg, mp1, mp2);
    case UM_SHOWLAYOUT: return on_show_layout(dlg);
    default: return DefaultDialogProc(dlg, msg, mp1, mp2);
    }
}

MsgResult STRUCTLISTKEYPROC(Window list, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg == MSG_KEY && (mp1 & KF_CHAR) && !(mp1 & (KF_VIRTUALKEY | KF_KEYUP))) {
        SendMsg(WindowParent(list), MSG_KEY, mp1, mp2);
        return 1;
    }
    return CallProc(g_listBaseProc, list, msg, mp1, mp2);
}

Window LoadStructListDialog(Window owner) {
    const Window dlg = LoadDialog(owner, DLG_STRUCT_LIST, STRUCTLISTDLGPROC, 0);
    if (dlg)
        g_listBaseProc = SubclassWindow(DialogItem(dlg, IDC_STRUCT_LIST), STRUCTLISTKEYPROC);
    return dlg;
}
