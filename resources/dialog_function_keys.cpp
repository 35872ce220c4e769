// Dialog 399 "Program Function Keys": twelve key rows of one shift level at a time.
#include "resources/dialog_ids.h"
#include "resources/dialog_table.h"
#include "resources/help_ids.h"

#include <array>

// Rows run from F1 at the top to F12 at the bottom, each 14 units high.
static constexpr int16_t kRowBottom = 68;
static constexpr int16_t kRowStep = 14;
// `key` counts from 1. Since y grows upward, the last key gets the lowest row: F12 lands on 68 and
// F1 on 68 + 11 * 14 = 222.
static constexpr int16_t row_y(int key) {
    return int16_t(kRowBottom + (12 - key) * kRowStep);
}

static constexpr const char *kLabels[12] = {
    "F1:", "F2:", "F3:", "F4:", "F5:", "F6:", "F7:", "F8:", "F9:", "F10:", "F11:", "F12:"};

// Runs at compile time, with `n` as the next free slot, so controls stand in the table in the
// order written here.
static constexpr std::array<ControlTemplate, 49> make_controls() {
    std::array<ControlTemplate, 49> c{};
    size_t n = 0;
    c[n++] = {IDC_FKEY_HEADING, ControlKind::Static, "Function key program", 36, 240, 120, 8, 0};
    c[n++] = {IDC_FKEY_ENTER_HEADING, ControlKind::Static, "Enter", 270, 240, 30, 8, 0};
    // Ids are base plus the one-based key, while `kLabels` counts from 0. Entry fields take 344 to
    // 355 and check boxes 356 to 367, directly adjacent, so a thirteenth row's field would get the
    // id of F1's check box.
    for (int k = 1; k <= 12; ++k) {
        const int16_t y = row_y(k);
        // One unit above the row's y, which centres the 8-unit label on the 10-unit entry field.
        c[n++] = {IDC_FKEY_LABEL_BASE + k,
                  ControlKind::Static,
                  kLabels[k - 1],
                  8,
                  int16_t(y + 1),
                  24,
                  8,
                  0};
        c[n++] = {IDC_FKEY_TEXT_BASE + k, ControlKind::Entry, "", 36, y, 228, 10, 0};
        c[n++] = {IDC_FKEY_ENTER_BASE + k, ControlKind::CheckBox, "", 276, y, 12, 10, 0};
    }
    // The frame reaches from 28 up to 60, leaving 8 units below F12's row at 68.
    c[n++] = {IDC_FKEY_LEVEL_GROUP, ControlKind::GroupBox, "Shift level", 8, 28, 288, 32, 0};
    c[n++] = {IDC_FKEY_LEVEL_NONE, ControlKind::Radio, "None", 18, 34, 56, 10, CS_GROUPSTART};
    c[n++] = {IDC_FKEY_LEVEL_SHIFT, ControlKind::Radio, "Shift", 86, 34, 56, 10, 0};
    c[n++] = {IDC_FKEY_LEVEL_CTRL, ControlKind::Radio, "Ctrl", 154, 34, 56, 10, 0};
    c[n++] = {IDC_FKEY_LEVEL_ALT, ControlKind::Radio, "Alt", 222, 34, 56, 10, 0};
    c[n++] = {DID_OK, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT};
    c[n++] = {DID_CANCEL, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0};
    c[n++] = {IDC_HELP, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0};
    return c;
}

static constexpr std::array<ControlTemplate, 49> kControls = make_controls();

// The headings end at 248 of the 254 units of height; another row on top would need both moved up.
const DialogTemplate DIALOG_FUNCTION_KEYS = {
    DLG_FUNCTION_KEYS, "Program Function Keys", 304, 254, HELP_FUNCTION_KEYS, kControls};
