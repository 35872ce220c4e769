// Terminal escape sequences taken out of received text: a line display cannot follow cursor
// moves, erases or mode changes, and shown raw they are boxes and stray "[6n".
#pragma once

#include <cstddef>
#include <cstdint>

// Where a sequence stands when a read ends inside it; the next read goes on from there.
struct EscapeFilter {
    enum class State : uint8_t { Text, Escape, Intermediate, Csi, String, StringEscape };
    State state = State::Text;
    uint16_t length = 0; // bytes of the current sequence so far
};

// Copies n bytes to `out` leaving out every control sequence: CSI (ESC [) up to its final
// byte, OSC, DCS, SOS, PM and APC strings (ESC ] P X ^ _) up to BEL or ST (ESC \), and the
// two-byte forms (ESC, intermediates, one final byte). A byte that cannot belong to the
// sequence it stands in (a line feed, a control, a byte above 0x7E) ends that sequence and is
// kept as text, so broken input never swallows a line; so does a CSI beyond 256 bytes or a
// string beyond 4096. CAN and SUB cancel a sequence and go with it. Returns the count kept;
// `out` may be `in`.
size_t FilterEscapes(EscapeFilter &f, const char *in, size_t n, char *out);
