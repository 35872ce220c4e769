// The scrollback ring: slot arithmetic, the backspace filter, appending and erasing.
#pragma once

#include "display/display_data.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t SlotBefore(uint32_t s) {
    return s == 0 ? kRingSlots - 1 : s - 1;
}
constexpr uint32_t SlotAfter(uint32_t s) {
    return (s + 1) % kRingSlots;
}
// The slot k steps older / newer than s (k may exceed the ring).
constexpr uint32_t SlotMinus(uint32_t s, uint64_t k) {
    return uint32_t((s + kRingSlots - k % kRingSlots) % kRingSlots);
}
constexpr uint32_t SlotPlus(uint32_t s, uint64_t k) {
    return uint32_t((s + k) % kRingSlots);
}
// Age of a slot: 0 for the newest line, greater for older ones.
constexpr uint32_t SlotAge(const DisplayData *d, uint32_t s) {
    return (d->newest + kRingSlots - s) % kRingSlots;
}

// Removes each backspace together with the character before it (a backspace with nothing
// before it goes alone), in place. Returns the new length.
size_t ApplyBackspaces(char *text);

// How an append changed what the view shows.
enum class AppendResult { NewLine, NewestChanged };

// Stores `text` (malloc'd; the ring takes it and frees it when done) by the ring rules: it
// starts a new line after a complete newest line, else it continues the newest line.
// Outside review mode the view follows the newest line.
AppendResult RingAppend(DisplayData *d, char *text);

// Frees every line and starts over with one empty line and no mark. Review mode stays.
void RingErase(DisplayData *d);

// Length of the line's text up to its first line feed (what is shown of it).
size_t ShownLength(const char *line);
