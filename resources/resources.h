// The program's menus and dialog templates, looked up by resource id.
#pragma once

#include "platform/templates.h"

#include <cstdint>

// Null when there is no such resource.
const DialogTemplate *FindDialogTemplate(uint32_t id);
const MenuTemplate *FindMenuTemplate(uint32_t id);
// Both lookups, as the platform is given them at start-up.
constexpr ResourceLookup ProgramResources() {
    return {FindDialogTemplate, FindMenuTemplate};
}
