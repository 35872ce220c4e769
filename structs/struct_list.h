// The struct list box as the engine uses it: refilled from the structure table after a load,
// emptied after a failed one, and searched by the fm command.
#pragma once

#include "core/engine_request.h"
#include "platform/ui/window.h"
#include "resources/dialog_ids.h"
#include "structs/layout_model.h"

#include <cstdint>

// UM_FILLSTRUCTLIST: every tag of the structure table in ascending byte order, then item 0
// selected (which makes it the current structure).
void FillStructList();
// UM_FILLSTRUCTLIST: FillStructList(); answers 0.
RequestAnswer HandleFillStructList(Window requester, MsgParam);
void ClearStructList();
// The structure of the first listed tag that begins with `prefix` (case-sensitive), or none.
StructEntry *FindListedStruct(const char *prefix);
