// Select Graphic Rendition, the escape sequence (ESC [ ... m) that colours and styles text.
#pragma once

#include "core/text_attrs.h"

#include <string_view>

// Applies the parameters of one SGR sequence, the bytes between ESC [ and m, to `attr`: the
// resets (0, an empty parameter, 22, 23, 24, 27, 39, 49), bold 1, dim 2, italic 3, underline 4
// (4:0 takes it off, 4:1 to 4:5 are its styles) and 21, reverse 7, the 16 colours 30-37, 90-97,
// 40-47, 100-107, and 256 colours and 24-bit colours in both forms (38;5;N and 38:5:N,
// 38;2;R;G;B, 38:2:R:G:B and 38:2::R:G:B, the same with 48). Parameters it does not know, and
// malformed ones (a colour value beyond 255, a colour cut short), change nothing and leave the
// rest of the sequence to apply; the underline colour (58, 59) is taken off with its values.
// Parameters with a private marker or an intermediate byte are another sequence and change
// nothing at all.
void ApplySgr(TextAttr &attr, std::string_view params);
