// The program's menus and dialog templates, looked up by resource id.
#pragma once

#include "platform/ui/templates.h"

#include <cstdint>
#include <span>

// Null when there is no such resource.
const DialogTemplate *FindDialogTemplate(uint32_t id);
const MenuTemplate *FindMenuTemplate(uint32_t id);
// Every dialog template, in id order (for the tests that go through all of them).
std::span<const DialogTemplate *const> DialogTemplates();
// Both lookups, as the platform is given them at start-up.
constexpr ResourceLookup ProgramResources() {
    return {FindDialogTemplate, FindMenuTemplate};
}
