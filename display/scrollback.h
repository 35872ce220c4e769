// The scrollback ring: the last 10240 lines as they arrived, with the rules that join pieces
// into lines, apply backspaces and carriage returns, and keep each line's colours beside its
// bytes. It knows no window and no view; the display's view asks it for lines by slot.
#pragma once

#include "core/line_edit.h"
#include "core/owned_text.h"
#include "core/text_attrs.h"
#include "core/utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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

// How the ring reads what it is given. A backspace removes the character before it: a whole
// UTF-8 sequence in UTF-8, else a byte. With `overwrite` a carriage return sends what follows
// back to the start of its line's text, to replace it cell by cell; without, it is a byte as
// any other.
struct RingRules {
    TextEncoding encoding = TextEncoding::Latin1;
    bool overwrite = false;
    bool raw = false; // control characters take two cells (what a carriage return overwrites)
};

// What a piece brings beside its bytes: the attribute of its first byte and its changes
// (offsets into the piece, in order), and whether it begins with a line's time stamp
// (LINE_STAMP_BYTES bytes, which keep the plain attribute and which a carriage return and a
// backspace do not reach).
struct PieceLook {
    TextAttr start;
    std::span<const AttrChange> changes;
    uint32_t stamp = 0; // bytes of the time stamp it begins with, 0 for none
    bool plain() const { return IsPlainAttr(start) && changes.empty() && stamp == 0; }
};

struct Scrollback {
    std::array<char *, kRingSlots> lines{}; // malloc'd strings, or null; owned
    // Bytes allocated for each line. A slot that the ring reuses keeps its allocation when
    // the new line fits it, so a flood costs no allocation and free per line.
    std::array<uint32_t, kRingSlots> capacity{};
    // Each line's colours, none for a plain line; and the bytes of its time stamp, 0 or
    // LINE_STAMP_BYTES.
    std::array<AttrRuns, kRingSlots> runs{};
    std::array<uint8_t, kRingSlots> stampLength{};
    // Changes of each slot, numbered: a slot's number is new whenever its line changed, so
    // what is worked out from a line (its rows) can be kept until it does. Never 0.
    std::array<uint32_t, kRingSlots> changed{};
    uint32_t changeCount = 0;
    uint32_t lineCount = 0;
    uint32_t newest = 0;
    // Kept so that continuing a long newest line costs only the new piece: strlen,
    // allocated bytes and line feeds of lines[newest].
    size_t newestLength = 0;
    size_t newestCapacity = 0;
    uint32_t newestLineFeeds = 0;
    // The first byte of the newest line that the last append changed (its length before, when
    // it only added to it); what a view shows before it is as it was.
    size_t newestChangedFrom = 0;
    RingRules rules;
    // The newest line after a carriage return sent its cursor back inside it, until writing
    // reaches its end again or its line feed comes: the line's text (without its stamp) is
    // edited there and copied into the slot after every piece, so the slot always holds what
    // the line shows.
    LineEdit edit;
    bool editing = false;

    Scrollback(); // one empty line
    ~Scrollback();
    Scrollback(const Scrollback &) = delete;
    Scrollback &operator=(const Scrollback &) = delete;

    // Stores `text` by the ring rules: it starts a new line after a complete newest line, else
    // it continues the newest line. A new line keeps the text's own allocation.
    AppendResult append(OwnedText text);
    // The same for a text the caller keeps; a zero byte in it ends it.
    AppendResult append(std::string_view text, const PieceLook &look = {});
    // Frees every line and starts over with one empty line.
    void erase();
    // The line held in slot s, or null.
    const char *line(uint32_t s) const { return lines[s]; }
    // What is shown of the line in slot s (up to its first line feed); empty for none.
    std::string_view shown(uint32_t s) const {
        return lines[s] ? std::string_view(lines[s], ShownLength(lines[s])) : std::string_view();
    }
    // Age of a slot: 0 for the newest line, greater for older ones.
    uint32_t age(uint32_t s) const { return (newest + kRingSlots - s) % kRingSlots; }
    // Lines held from slot s back to the oldest line, s included; 0 for a slot outside the run.
    uint32_t linesFrom(uint32_t s) const {
        const uint32_t a = age(s);
        return a < lineCount ? lineCount - a : 0;
    }
    // Whether the newest line has its line feed yet.
    bool newestComplete() const { return newestLineFeeds > 0; }

  private:
    AppendResult start_line(char *text);
    AppendResult start_line(std::string_view text);
    // The next slot as the newest line, empty, with room for `need` bytes.
    char *open_line(size_t need, size_t *bytes);
    AppendResult continue_line(std::string_view text);
    void set_newest(char *line, size_t length, size_t capacity, uint32_t lineFeeds);
    void touch(uint32_t s);
    // The general way of a piece: stamps, colours, backspaces and carriage returns.
    AppendResult write_piece(std::string_view text, const PieceLook &look);
    bool grow_newest(size_t need);
    void put_bytes(std::string_view bytes, TextAttr start, std::span<const AttrChange> changes);
    void backspace();
    void carriage_return();
    void edit_bytes(std::string_view bytes, TextAttr start, std::span<const AttrChange> changes);
    void edit_backspace();
    void note_edit_at_cursor();
    void end_edit_line();
    void store_edit();
};

// What is shown of the newest line that shows anything, looked for in the newest line and the
// one before it (a prompt, or the line just completed), without its time stamp; empty when
// both are empty.
std::string_view NewestShownText(const Scrollback &ring);
