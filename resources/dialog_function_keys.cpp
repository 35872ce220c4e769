// Dialog 399 "Program Function Keys": twelve key rows of one shift level at a time.
#include "resources/dialog_table.h"

#include <array>

// Rows run from F1 at the top to F12 at the bottom, each 14 units high.
static constexpr int16_t kRowBottom = 68;
static constexpr int16_t kRowStep = 14;
static constexpr int16_t row_y(int key) {
    return int16_t(kRowBottom + (12 - key) * kRowStep);
}

static constexpr const char *kLabels[12] = {
    "F1:", "F2:", "F3:", "F4:", "F5:", "F6:", "F7:", "F8:", "F9:", "F10:", "F11:", "F12:"};

static constexpr std::array<ControlTemplate, 49> make_controls() {
    std::array<ControlTemplate, 49> c{};
    size_t n = 0;
    c[n++] = {264, ControlKind::Static, "Function key program", 36, 240, 120, 8, 0};
    c[n++] = {268, ControlKind::Static, "Enter", 270, 240, 30, 8, 0};
    for (int k = 1; k <= 12; ++k) {
        const int16_t y = row_y(k);
        c[n++] = {
            uint32_t(449 + k), ControlKind::Static, kLabels[k - 1], 8, int16_t(y + 1), 24, 8, 0};
        c[n++] = {uint32_t(343 + k), ControlKind::Entry, "", 36, y, 228, 10, 0};
        c[n++] = {uint32_t(355 + k), ControlKind::CheckBox, "", 276, y, 12, 10, 0};
    }
    c[n++] = {393, ControlKind::GroupBox, "Shift level", 8, 28, 288, 32, 0};
    c[n++] = {394, ControlKind::Radio, "None", 18, 34, 56, 10, CS_GROUPSTART};
    c[n++] = {395, ControlKind::Radio, "Shift", 86, 34, 56, 10, 0};
    c[n++] = {396, ControlKind::Radio, "Ctrl", 154, 34, 56, 10, 0};
    c[n++] = {397, ControlKind::Radio, "Alt", 222, 34, 56, 10, 0};
    c[n++] = {1, ControlKind::PushButton, "OK", 8, 6, 44, 14, CS_DEFAULT};
    c[n++] = {2, ControlKind::PushButton, "Cancel", 58, 6, 44, 14, 0};
    c[n++] = {390, ControlKind::HelpButton, "Help", 108, 6, 44, 14, 0};
    return c;
}

static constexpr std::array<ControlTemplate, 49> kControls = make_controls();

const DialogTemplate DIALOG_FUNCTION_KEYS = {399,      "Program Function Keys", 304, 254, 370,
                                             kControls};
