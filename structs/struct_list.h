// The struct list box as the engine uses it: refilled from the structure table after a load,
// emptied after a failed one, and searched by the fm command.
#pragma once

#include "platform/window.h"
#include "structs/layout_model.h"

#include <cstdint>

enum : uint32_t {
    DLG_STRUCT_LIST = 339,
    IDC_STRUCT_LIST = 340,
    IDC_STRUCT_VIEW = 107,
};

// UM_FILLSTRUCTLIST: every tag of the structure table in ascending byte order, then item 0
// selected (which makes it the current structure). UM_DONE (UM_FILLSTRUCTLIST, 0).
void FillStructList();
void HandleFillStructList(Window requester);
void ClearStructList();
// The structure of the first listed tag that begins with `prefix` (case-sensitive), or none.
StructEntry *FindListedStruct(const char *prefix);
