// Terminal escape sequences taken out of received text: a line display cannot follow cursor
// moves, erases or mode changes, and shown raw they are boxes and stray "[6n". In colour mode
// the colours and styles they set (SGR) are reported beside the text.
#pragma once

#include "core/text_attrs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The longest CSI (ESC [) taken out; beyond it the sequence is given up.
constexpr uint16_t kEscapeCsiMax = 256;

// Where a sequence stands when a read ends inside it; the next read goes on from there.
struct EscapeFilter {
    enum class State : uint8_t { Text, Escape, Intermediate, Csi, String, StringEscape };
    State state = State::Text;
    uint16_t length = 0; // bytes of the current CSI so far
    // Colour mode: the attribute the SGR sequences so far have set.
    TextAttr attr;
    char csi[kEscapeCsiMax]; // the parameter and intermediate bytes of the current CSI
};

// Copies n bytes to `out` leaving out every control sequence: CSI (ESC [) up to its final
// byte, OSC, DCS, SOS, PM and APC strings (ESC ] P X ^ _) up to BEL or ST (ESC \), and the
// two-byte forms (ESC, intermediates, one final byte). A byte that cannot belong to the
// sequence it stands in (a line feed, a control, a byte above 0x7E) ends that sequence and is
// kept as text, so broken input never swallows a line; so does a CSI beyond 256 bytes. A
// string, however long, shows nothing of itself: it runs to its terminator or to a line feed,
// which is kept. CAN and SUB cancel a sequence and go with it. Returns the count kept; `out` may be
// `in`.
//
// Colour mode (`changes` given): each SGR sequence that changes `f.attr` appends the offset in
// this call's output where it stood and the new attribute; the output before the first change
// has the attribute `f.attr` had when the call began.
size_t FilterEscapes(EscapeFilter &f, const char *in, size_t n, char *out,
                     std::vector<AttrChange> *changes = nullptr);
