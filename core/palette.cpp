// The palettes. The base colours are those terminals use, moved where needed so that each keeps
// a contrast of 3:1 to its theme's background.
#include "core/palette.h"

#include <cmath>
#include <utility>

namespace {

constexpr Color kLight[16] = {
    0x000000, 0xC01C28, 0x1A7F1A, 0x8A6500, 0x1C4FD8, 0xA0209C, 0x00767F, 0x767676,
    0x5E5E5E, 0xE01B24, 0x2A8F2A, 0x9E7600, 0x2F6BEA, 0xB836B4, 0x008891, 0x8A8A8A,
};
constexpr Color kDark[16] = {
    0x6C6C6C, 0xE5484D, 0x3FB950, 0xD4B52A, 0x5C8DFF, 0xC678DD, 0x39C5CF, 0xC8C8C8,
    0x8A8A8A, 0xFF6B6B, 0x6BDB6B, 0xF2E35A, 0x8AB4FF, 0xE39BF0, 0x70E0E8, 0xFFFFFF,
};
constexpr Color kLightForeground = 0x000000, kLightBackground = 0xFFFFFF;
constexpr Color kDarkForeground = 0xD0D0D0, kDarkBackground = 0x1C1C1C;
// The text colour's share when dimmed, in 256ths.
constexpr uint32_t kDimShare = 154;

constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

Color color_of(uint32_t kind, uint32_t value, Theme theme, Color fallback) {
    switch (kind) {
    case COLOR_KIND_PALETTE: return PaletteColor(theme, uint8_t(value));
    case COLOR_KIND_RGB: return value & 0xFFFFFF;
    default: return fallback;
    }
}

Color blend(Color a, Color b, uint32_t shareOfA) {
    Color out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t x = a >> shift & 0xFF, y = b >> shift & 0xFF;
        out |= ((x * shareOfA + y * (256 - shareOfA) + 128) >> 8) << shift;
    }
    return out;
}

double luminance(Color c) {
    double sum = 0;
    const double weight[3] = {0.0722, 0.7152, 0.2126}; // blue, green, red
    for (int i = 0; i < 3; ++i) {
        const double v = double(c >> (8 * i) & 0xFF) / 255.0;
        sum += weight[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

} // namespace

Color DefaultForeground(Theme theme) {
    return theme == Theme::Light ? kLightForeground : kDarkForeground;
}

Color DefaultBackground(Theme theme) {
    return theme == Theme::Light ? kLightBackground : kDarkBackground;
}

Color PaletteColor(Theme theme, uint8_t index) {
    if (index < 16)
        return (theme == Theme::Light ? kLight : kDark)[index];
    if (index < 232) {
        const uint32_t i = index - 16u;
        return Color(kCubeLevels[i / 36]) << 16 | Color(kCubeLevels[i / 6 % 6]) << 8 |
               kCubeLevels[i % 6];
    }
    const uint32_t grey = 8 + 10 * (index - 232u);
    return grey << 16 | grey << 8 | grey;
}

CellColors ResolveColors(TextAttr attr, Theme theme) {
    CellColors c{color_of(attr.fgKind, attr.fg, theme, DefaultForeground(theme)),
                 color_of(attr.bgKind, attr.bg, theme, DefaultBackground(theme))};
    if (attr.flags & ATTR_REVERSE)
        std::swap(c.fg, c.bg);
    if (attr.flags & ATTR_DIM)
        c.fg = blend(c.fg, c.bg, kDimShare);
    return c;
}

double ContrastRatio(Color a, Color b) {
    double x = luminance(a), y = luminance(b);
    if (x < y)
        std::swap(x, y);
    return (x + 0.05) / (y + 0.05);
}
