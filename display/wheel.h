// The wheel's turn gathered into whole notches: a fine wheel reports parts of a notch, and
// they add up.
#pragma once

#include <cstdint>

// A notch of the wheel, in the units of MSG_WHEEL.
constexpr int32_t kWheelNotch = 120;

struct Wheel {
    int32_t part = 0; // part of a notch turned so far
};

// The whole notches a turn completes (positive away from the user); the rest is kept. A turn
// against the notches gathered so far starts afresh, as the user expects.
inline int32_t WheelNotches(Wheel *w, int32_t turn) {
    if ((turn > 0 && w->part < 0) || (turn < 0 && w->part > 0))
        w->part = 0;
    w->part += turn;
    const int32_t notches = w->part / kWheelNotch;
    w->part -= notches * kWheelNotch;
    return notches;
}
