// The scrollback ring: the last 10240 lines as they arrived, with the rules that join pieces
// into lines and apply backspaces. It knows no window and no view; the display's view asks it
// for lines by slot.
#pragma once

#include "core/owned_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr uint32_t kRingSlots = 10240;
// Stored lines are kept whole on the heap up to this size (text, line feed and the zero);
// what a line brings beyond it is dropped, but its line feed is always kept so the next text
// still starts a new line.
constexpr size_t kLineBytes = 65536;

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

// Removes each backspace together with the character before it (a backspace with nothing
// before it goes alone), in place. Returns the new length.
size_t ApplyBackspaces(char *text);

// Length of the line's text up to its first line feed (what is shown of it).
size_t ShownLength(const char *line);

// How an append changed the ring.
enum class AppendResult { NewLine, NewestChanged };

struct Scrollback {
    std::array<char *, kRingSlots> lines{}; // malloc'd strings, or null; owned
    // Bytes allocated for each line. A slot that the ring reuses keeps its allocation when
    // the new line fits it, so a flood costs no allocation and free per line.
    std::array<uint32_t, kRingSlots> capacity{};
    uint32_t lineCount = 0;
    uint32_t newest = 0;
    // Kept so that continuing a long newest line costs only the new piece: strlen,
    // allocated bytes and line feeds of lines[newest].
    size_t newestLength = 0;
    size_t newestCapacity = 0;
    uint32_t newestLineFeeds = 0;

    Scrollback(); // one empty line
    ~Scrollback();
    Scrollback(const Scrollback &) = delete;
    Scrollback &operator=(const Scrollback &) = delete;

    // Stores `text` by the ring rules: it starts a new line after a complete newest line, else
    // it continues the newest line. A new line keeps the text's own allocation.
    AppendResult append(OwnedText text);
    // The same for a text the caller keeps; a zero byte in it ends it.
    AppendResult append(std::string_view text);
    // Frees every line and starts over with one empty line.
    void erase();
    // The line held in slot s, or null.
    const char *line(uint32_t s) const { return lines[s]; }
    // Age of a slot: 0 for the newest line, greater for older ones.
    uint32_t age(uint32_t s) const { return (newest + kRingSlots - s) % kRingSlots; }
    // Lines held from slot s back to the oldest line, s included; 0 for a slot outside the run.
    uint32_t linesFrom(uint32_t s) const {
        const uint32_t a = age(s);
        return a < lineCount ? lineCount - a : 0;
    }

  private:
    AppendResult start_line(char *text);
    AppendResult start_line(std::string_view text);
    AppendResult continue_line(std::string_view text);
    void set_newest(char *line, size_t length, size_t capacity, uint32_t lineFeeds);
};

// What is shown of the newest line that shows anything, looked for in the newest line and the
// one before it (a prompt, or the line just completed); empty when both are empty.
std::string_view NewestShownText(const Scrollback &ring);
