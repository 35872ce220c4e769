// Review mode and its keys: the view moves through the ring, and the owner hears when review
// mode comes and goes.
#pragma once

#include <cstdint>

struct DisplayData;

// Enters (on) or leaves review mode; leaving jumps back to the newest line. Notifies the
// owner of every change. True if the state changed.
bool SetReview(DisplayData *d, bool on);

// PgUp enters review mode and moves back a window of lines; PgDn moves forward one and
// leaves review mode at the newest line; Up and Down move a line and act only in review mode,
// where Down to the newest line leaves it.
void ReviewPageUp(DisplayData *d);
void ReviewPageDown(DisplayData *d);
void ReviewLineUp(DisplayData *d);
void ReviewLineDown(DisplayData *d);
// Acts on a key-down of a virtual key (Esc, PgUp, PgDn, Up, Down); other keys are ignored.
void ReviewKey(DisplayData *d, uint32_t virtualKey);
