// Dialog 339 "Struct Tagnames": the sorted list of structure tags, OK, View and Cancel.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"
#include "resources/help_ids.h"

// No default button: Enter in the list shows the layout and must not also press OK.
static constexpr ControlTemplate kControls[] = {
    {IDC_STRUCT_LIST, ControlKind::ListBox, "", 8, 26, 156, 120, 0},
    {IDC_STRUCT_OK, ControlKind::PushButton, "OK", 8, 6, 48, 14, 0},
    {IDC_STRUCT_VIEW, ControlKind::PushButton, "View", 62, 6, 48, 14, 0},
    {IDC_STRUCT_CANCEL, ControlKind::PushButton, "Cancel", 116, 6, 48, 14, 0},
};

const DialogTemplate DIALOG_STRUCT_LIST = {DLG_STRUCT_LIST,  "Struct Tagnames", 172, 154,
                                           HELP_STRUCT_LIST, kControls};
