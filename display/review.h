// Review mode: freezing the view and paging back and forth through the ring.
#pragma once

#include "display/display_data.h"

#include <cstdint>

// Enters (on) or leaves review mode; leaving jumps back to the newest line. Notifies the
// owner of every change. True if the state changed.
bool SetReview(DisplayData *d, bool on);

// The review keys; other virtual keys are ignored.
void ReviewPageUp(DisplayData *d);
void ReviewPageDown(DisplayData *d);
void ReviewLineUp(DisplayData *d);
void ReviewLineDown(DisplayData *d);
// Acts on a key-down of a virtual key (Esc, PgUp, PgDn, Up, Down).
void ReviewKey(DisplayData *d, uint32_t virtualKey);
