// Drop-down lists of numbers in the settings dialogs: filling, selecting and reading back.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <string_view>

// Empties the list, appends each blank-separated item of `items` and selects the one whose
// value equals `current` (no selection when none does).
void FillNumberList(Window dlg, uint32_t id, std::string_view items, int32_t current);
// As FillNumberList with the items first, first + step, ... up to last, in decimal.
void FillNumberRange(Window dlg, uint32_t id, int32_t first, int32_t last, int32_t step,
                     int32_t current);
// As FillNumberList with the items first, 2 first, 4 first, ... up to last.
void FillNumberDoubling(Window dlg, uint32_t id, int32_t first, int32_t last, int32_t current);
// The selected item's number, read back as a 16-bit value widened with its sign; `previous`
// when nothing is selected (a stored value that is none of the items).
int32_t SelectedNumber(Window dlg, uint32_t id, int32_t previous);
