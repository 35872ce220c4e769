// ApplySgr: the parameters split at semicolons, each into its colon-separated parts, then
// applied one after the other; the extended colours of the semicolon form take their values
// from the parameters that follow.
#include "core/sgr.h"

#include <cstdint>

namespace {

// Values beyond this mean nothing to SGR; they are kept from growing.
constexpr uint32_t kValueCap = 100000;
constexpr size_t kPartsMax = 8;

// One parameter: its colon-separated parts, a part with no digits being absent. Only the
// first `parts` (at most kPartsMax) are set.
struct Param {
    uint32_t part[kPartsMax];
    uint32_t present; // a bit for each part that has digits
    size_t parts;     // how many there were, counting those beyond kPartsMax
};

// The parameters of a sequence in order. Every ';' ends one and begins another, so that an
// empty sequence is one empty parameter and so is what follows a last ';'.
struct Params {
    const char *p, *end;
    bool more = true;
};

// Reads the next parameter; false when there is none left.
bool next_param(Params &ps, Param &out) {
    if (!ps.more)
        return false;
    const char *p = ps.p;
    out.parts = 0;
    out.present = 0;
    for (;;) {
        uint32_t value = 0;
        const char *digits = p;
        for (; p < ps.end && unsigned(*p - '0') <= 9; ++p)
            value = value < kValueCap ? value * 10 + uint32_t(*p - '0') : kValueCap;
        if (out.parts < kPartsMax) {
            out.part[out.parts] = value;
            out.present |= uint32_t(p != digits) << out.parts;
        }
        ++out.parts;
        if (p < ps.end && *p == ':') {
            ++p;
            continue;
        }
        break;
    }
    ps.more = p < ps.end; // the byte there is a ';'
    ps.p = ps.more ? p + 1 : p;
    return true;
}

bool present(const Param &p, size_t k) {
    return k < kPartsMax && (p.present >> k & 1);
}

bool is_byte(const Param &p, size_t k) {
    return k < p.parts && k < kPartsMax && p.part[k] <= 255;
}

void set_color(TextAttr &a, uint32_t target, uint32_t kind, uint32_t value) {
    if (target == 38) {
        a.fgKind = kind;
        a.fg = value;
    } else if (target == 48) {
        a.bgKind = kind;
        a.bg = value;
    }
    // 58, the underline colour, is not shown.
}

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}

// 38, 48 or 58 with its values as colon-separated parts: 5:N, 2:R:G:B or 2:ID:R:G:B.
void extended_parts(TextAttr &a, uint32_t target, const Param &p) {
    if (p.parts < 2 || (p.part[1] == 0 && !present(p, 1)))
        return;
    if (p.part[1] == 5) {
        if (p.parts == 3 && present(p, 2) && is_byte(p, 2))
            set_color(a, target, COLOR_KIND_PALETTE, p.part[2]);
        return;
    }
    if (p.part[1] != 2 || (p.parts != 5 && p.parts != 6))
        return;
    const size_t r = p.parts - 3; // the colour space id, if any, stands before the values
    if (is_byte(p, r) && is_byte(p, r + 1) && is_byte(p, r + 2))
        set_color(a, target, COLOR_KIND_RGB, rgb(p.part[r], p.part[r + 1], p.part[r + 2]));
}

// A plain number of the semicolon form's values; false for one with colons.
bool simple_value(const Param &p, uint32_t *value) {
    *value = p.part[0];
    return p.parts == 1;
}

// 38, 48 or 58 with its values in the parameters that follow: 5;N or 2;R;G;B. Takes what it
// uses from `ps`, stopping short before a parameter with colons.
void extended_params(TextAttr &a, uint32_t target, Params &ps) {
    Params look = ps;
    Param p;
    uint32_t kind;
    if (!next_param(look, p) || !simple_value(p, &kind))
        return;
    ps = look;
    const size_t count = kind == 5 ? 1 : kind == 2 ? 3 : 0;
    uint32_t values[3] = {};
    for (size_t i = 0; i < count; ++i) {
        if (!next_param(look, p) || !simple_value(p, &values[i]))
            return; // cut short: what remains applies on its own
        ps = look;
    }
    for (size_t i = 0; i < count; ++i)
        if (values[i] > 255)
            return;
    if (kind == 5)
        set_color(a, target, COLOR_KIND_PALETTE, values[0]);
    else if (kind == 2)
        set_color(a, target, COLOR_KIND_RGB, rgb(values[0], values[1], values[2]));
}

void set_flag(TextAttr &a, uint32_t flag, bool on) {
    a.flags = on ? (a.flags | flag) : (a.flags & ~flag);
}

// A parameter with no values of its own.
void apply_code(TextAttr &a, uint32_t code) {
    switch (code) {
    case 0: a = TextAttr{}; return;
    case 1: set_flag(a, ATTR_BOLD, true); return;
    case 2: set_flag(a, ATTR_DIM, true); return;
    case 3: set_flag(a, ATTR_ITALIC, true); return;
    case 4:
    case 21: set_flag(a, ATTR_UNDERLINE, true); return;
    case 7: set_flag(a, ATTR_REVERSE, true); return;
    case 22: set_flag(a, ATTR_BOLD | ATTR_DIM, false); return;
    case 23: set_flag(a, ATTR_ITALIC, false); return;
    case 24: set_flag(a, ATTR_UNDERLINE, false); return;
    case 27: set_flag(a, ATTR_REVERSE, false); return;
    case 39: a.fgKind = COLOR_KIND_DEFAULT, a.fg = 0; return;
    case 49: a.bgKind = COLOR_KIND_DEFAULT, a.bg = 0; return;
    default: break;
    }
    if (code >= 30 && code <= 37)
        a.fgKind = COLOR_KIND_PALETTE, a.fg = code - 30;
    else if (code >= 90 && code <= 97)
        a.fgKind = COLOR_KIND_PALETTE, a.fg = code - 90 + 8;
    else if (code >= 40 && code <= 47)
        a.bgKind = COLOR_KIND_PALETTE, a.bg = code - 40;
    else if (code >= 100 && code <= 107)
        a.bgKind = COLOR_KIND_PALETTE, a.bg = code - 100 + 8;
}

} // namespace

void ApplySgr(TextAttr &attr, std::string_view params) {
    for (char c : params)
        if (!(c >= '0' && c <= '9') && c != ';' && c != ':')
            return;
    Params ps{params.data(), params.data() + params.size()};
    Param p;
    while (next_param(ps, p)) {
        const uint32_t code = p.part[0];
        const bool extended = code == 38 || code == 48 || code == 58;
        if (p.parts > 1) {
            if (extended)
                extended_parts(attr, code, p);
            else if (code == 4 && present(p, 1) && p.part[1] <= 5)
                set_flag(attr, ATTR_UNDERLINE, p.part[1] != 0);
        } else if (extended) {
            extended_params(attr, code, ps);
        } else {
            apply_code(attr, code);
        }
    }
}
