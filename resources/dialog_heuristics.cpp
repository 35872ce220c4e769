// Dialog 462 "Zelvon Heuristics": read time-outs, read size, delimiters, history length.
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {466, ControlKind::Static, "COM Timeout", 8, 114, 110, 8, 0},
    {463, ControlKind::ComboList, "", 122, 112, 72, 12, 0},
    {467, ControlKind::Static, "COM Special Timeout", 8, 96, 110, 8, 0},
    {464, ControlKind::ComboList, "", 122, 94, 72, 12, 0},
    {468, ControlKind::Static, "Buffer Length", 8, 78, 110, 8, 0},
    {465, ControlKind::ComboList, "", 122, 76, 72, 12, 0},
    {470, ControlKind::Static, "Delimiters", 8, 60, 110, 8, 0},
    {469, ControlKind::Entry, "", 122, 59, 72, 10, 0},
    {471, ControlKind::Static, "Min. saved command length:", 8, 42, 110, 8, 0},
    {343, ControlKind::Entry, "", 122, 41, 20, 10, 0},
    {1, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {2, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
    {390, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_HEURISTICS = {462, "Zelvon Heuristics", 202, 132, 467, kControls};
