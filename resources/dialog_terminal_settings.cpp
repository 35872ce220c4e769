// Dialog 310 "Terminal Settings": port or pipe name, bit rate, data bits and parity.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"
#include "resources/help_ids.h"

// Describes the terminal settings dialog as constant data: two editable lists, two pairs of radio
// buttons in group boxes, and the buttons. The first radio of each pair carries CS_GROUPSTART,
// which keeps the data bits and the parity apart as separate choices; without it on "None",
// picking a parity could clear the data bits.
static constexpr ControlTemplate kControls[] = {
    {0, ControlKind::Static, "Port / pipename:", 8, 98, 70, 8, 0},
    {IDC_TERM_PORT, ControlKind::ComboEdit, "", 80, 96, 136, 12, 0},
    {0, ControlKind::Static, "Baud rate:", 8, 80, 70, 8, 0},
    {IDC_TERM_BITRATE, ControlKind::ComboEdit, "", 80, 78, 136, 12, 0},
    {IDC_TERM_DATABITS_GROUP, ControlKind::GroupBox, "Data bits", 8, 28, 100, 42, 0},
    {IDC_TERM_DATABITS_8, ControlKind::Radio, "8 bits", 16, 46, 80, 10, CS_GROUPSTART},
    {IDC_TERM_DATABITS_7, ControlKind::Radio, "7 bits", 16, 34, 80, 10, 0},
    {IDC_TERM_PARITY_GROUP, ControlKind::GroupBox, "Parity", 116, 28, 100, 42, 0},
    {IDC_TERM_PARITY_NONE, ControlKind::Radio, "None", 124, 46, 80, 10, CS_GROUPSTART},
    {IDC_TERM_PARITY_EVEN, ControlKind::Radio, "Even", 124, 34, 80, 10, 0},
    {DID_OK, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT},
    {DID_CANCEL, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0},
    {IDC_HELP, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0},
};

// The size leaves 8 units past the outermost controls: 80 + 136 + 8 = 224 and 96 + 12 + 8 = 116.
const DialogTemplate DIALOG_TERMINAL_SETTINGS = {
    DLG_TERMINAL_SETTINGS, "Terminal Settings", 224, 116, HELP_TERMINAL_SETTINGS, kControls};
