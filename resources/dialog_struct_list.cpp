// Dialog 339 "Struct Tagnames": the sorted list of structure tags, OK, View and Cancel.
#include "resources/dialog_table.h"

// No default button: Enter in the list shows the layout and must not also press OK.
static constexpr ControlTemplate kControls[] = {
    {340, ControlKind::ListBox, "", 8, 26, 156, 120, 0},
    {1, ControlKind::PushButton, "OK", 8, 6, 48, 14, 0},
    {107, ControlKind::PushButton, "View", 62, 6, 48, 14, 0},
    {2, ControlKind::PushButton, "Cancel", 116, 6, 48, 14, 0},
};

const DialogTemplate DIALOG_STRUCT_LIST = {339, "Struct Tagnames", 172, 154, 369, kControls};
