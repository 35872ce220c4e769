// List-box operations on many items at once, for lists that other threads fill and search:
// each call is one trip to the user-interface thread, however long the list.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <span>
#include <string_view>

// Appends the items in the order given (Latin-1 texts).
void ListAppendAll(Window dlg, uint32_t id, std::span<const std::string_view> items);
// The first item at `from` or after whose text begins with `prefix`, compared case-sensitively;
// -1 when none does.
int32_t ListFindPrefix(Window dlg, uint32_t id, int32_t from, std::string_view prefix);
