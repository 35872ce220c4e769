// Dialog 462 "Zelvon Heuristics": read time-outs, read size, delimiters, history length.
#include "resources/dialog_table.h"

static constexpr ControlTemplate kControls[] = {
    {466, ControlKind::Static, "COM Timeout", 8, 106, 120, 8, 0},
    {463, ControlKind::ComboList, "", 132, 104, 72, 12, 0},
    {467, ControlKind::Static, "COM Special Timeout", 8, 88, 120, 8, 0},
    {464, ControlKind::ComboList, "", 132, 86, 72, 12, 0},
    {468, ControlKind::Static, "Buffer Length", 8, 70, 120, 8, 0},
    {465, ControlKind::ComboList, "", 132, 68, 72, 12, 0},
    {470, ControlKind::Static, "Delimiters", 8, 52, 120, 8, 0},
    {469, ControlKind::Entry, "", 132, 51, 72, 10, 0},
    {471, ControlKind::Static, "Min. saved command length:", 8, 34, 120, 8, 0},
    {343, ControlKind::Entry, "", 132, 33, 20, 10, 0},
    {1, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {2, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
    {390, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0},
};

const DialogTemplate DIALOG_HEURISTICS = {462, "Zelvon Heuristics", 212, 124, 467, kControls};
