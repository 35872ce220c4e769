// Filling, emptying and searching the struct list box from the engine thread; every list
// operation is one send to the user-interface thread.
#include "structs/struct_list.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_box.h"

#include <algorithm>
#include <string_view>
#include <vector>

// One line of work text.
static constexpr size_t kItemTextSize = 400;

void FillStructList() {
    const Window dlg = g_app.structListDialog;
    ListClear(dlg, IDC_STRUCT_LIST);
    std::vector<std::string_view> tags;
    for (const EntryList &bucket : g_structTable.buckets)
        for (const LayoutNode *e = bucket.head; e; e = e->next)
            tags.emplace_back(static_cast<const StructEntry *>(e)->name);
    // Byte order: char_traits<char> compares as unsigned characters.
    std::sort(tags.begin(), tags.end());
    ListAppendAll(dlg, IDC_STRUCT_LIST, tags);
    if (!tags.empty())
        ListSelect(dlg, IDC_STRUCT_LIST, 0);
}

RequestAnswer HandleFillStructList(Window, MsgParam) {
    FillStructList();
    return AnswerNow(0);
}

void ClearStructList() {
    ListClear(g_app.structListDialog, IDC_STRUCT_LIST);
}

StructEntry *FindListedStruct(const char *prefix) {
    const Window dlg = g_app.structListDialog;
    const int32_t index = ListFindPrefix(dlg, IDC_STRUCT_LIST, 0, prefix);
    if (index < 0)
        return nullptr;
    char tag[kItemTextSize];
    ListItemText(dlg, IDC_STRUCT_LIST, index, tag, sizeof tag);
    return hFindStruct(tag);
}
