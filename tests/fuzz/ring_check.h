// A plain model of the scrollback ring's rules and the checks of a ring against it.
#pragma once

#include "display/display_data.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>
#include <deque>
#include <string>
#include <string_view>

// The ring as the rules describe it, lines oldest first, without slots or allocations:
// a text after a complete line starts a new one, else it continues the newest line; the
// filter pops a character per backspace; a line keeps at most kLineBytes - 2 characters
// besides its line feed.
struct RingModel {
    std::deque<std::string> lines{std::string()};

    FUZZ_UNTRACED void append(std::string_view text) {
        text = text.substr(0, text.find('\0')); // what a C string holds
        if (lines.back().find('\n') != std::string::npos) {
            lines.emplace_back();
            if (lines.size() > kRingSlots)
                lines.pop_front();
        }
        std::string &line = lines.back();
        for (char c : text) {
            if (c == '\b') {
                if (!line.empty())
                    line.pop_back();
                continue;
            }
            if (c == '\n' ? line.size() + 1 >= kLineBytes : line.size() + 2 >= kLineBytes)
                continue;
            line.push_back(c);
        }
    }
    void erase() { lines.assign(1, std::string()); }

    // The line held in slot s of `d`, or null for a slot outside the ring's run.
    FUZZ_UNTRACED const std::string *at(const DisplayData *d, uint32_t s) const {
        uint32_t age = d->ring.age(s);
        return age < lines.size() ? &lines[lines.size() - 1 - age] : nullptr;
    }
};

inline std::string SlotName(uint32_t s) {
    return "slot " + std::to_string(s);
}

// The invariants that hold after every append, cheap enough to run after each one.
FUZZ_UNTRACED inline void CheckNewest(const DisplayData *d, const RingModel &m) {
    FUZZ_CHECK(d->ring.lineCount >= 1 && d->ring.lineCount <= kRingSlots,
               "lineCount " + std::to_string(d->ring.lineCount));
    FUZZ_CHECK(d->ring.lineCount == m.lines.size(),
               "lineCount " + std::to_string(d->ring.lineCount) + ", model " +
                   std::to_string(m.lines.size()));
    FUZZ_CHECK(d->ring.newest < kRingSlots && d->view.bottom < kRingSlots,
               "newest/bottom out of range");
    const char *line = d->ring.line(d->ring.newest);
    FUZZ_CHECK(line != nullptr, "the newest slot holds nothing");
    const size_t len = std::strlen(line);
    FUZZ_CHECK(len == d->ring.newestLength, "newestLength " + std::to_string(d->ring.newestLength) +
                                                ", strlen " + std::to_string(len));
    FUZZ_CHECK(d->ring.newestCapacity >= len + 1, "newestCapacity below the line's size");
    size_t lineFeeds = 0;
    for (size_t i = 0; i < len; ++i)
        lineFeeds += line[i] == '\n';
    FUZZ_CHECK(lineFeeds == d->ring.newestLineFeeds, "newestLineFeeds " +
                                                         std::to_string(d->ring.newestLineFeeds) +
                                                         ", counted " + std::to_string(lineFeeds));
    FUZZ_CHECK(len <= kLineBytes - 1, "newest line of " + std::to_string(len) + " bytes");
    FUZZ_CHECK(std::string_view(line, len) == m.lines.back(),
               "newest \"" + Shown(line) + "\", model \"" + Shown(m.lines.back()) + "\"");
    if (!d->view.reviewMode)
        FUZZ_CHECK(d->view.bottom == d->ring.newest && d->view.reviewOffset == 0,
                   "outside review mode the view is not at the newest line");
}

// Every slot against the model: the run of lineCount slots ending at newest holds the model's
// lines, every other slot nothing; no stored line holds a backspace; only the newest line may
// be incomplete. With `oneLineFeedAtEnd` (text that came cut at line feeds) a line's only line
// feed is its last character.
FUZZ_UNTRACED inline void CheckRing(const DisplayData *d, const RingModel &m,
                                    bool oneLineFeedAtEnd) {
    CheckNewest(d, m);
    for (uint32_t age = 0; age < d->ring.lineCount; ++age) {
        const uint32_t s = SlotMinus(d->ring.newest, age);
        const std::string &want = m.lines[m.lines.size() - 1 - age];
        const char *line = d->ring.line(s);
        FUZZ_CHECK(line != nullptr, SlotName(s) + " inside the run holds nothing");
        const std::string_view got(line);
        FUZZ_CHECK(got == want,
                   SlotName(s) + " \"" + Shown(got) + "\", model \"" + Shown(want) + "\"");
        FUZZ_CHECK(got.find('\b') == std::string_view::npos, SlotName(s) + " holds a backspace");
        FUZZ_CHECK(got.size() <= kLineBytes - 1, SlotName(s) + " is longer than a line may be");
        const size_t lf = got.find('\n');
        if (age != 0)
            FUZZ_CHECK(lf != std::string_view::npos,
                       SlotName(s) + " is incomplete but not the newest: \"" + Shown(got) + "\"");
        if (oneLineFeedAtEnd && lf != std::string_view::npos)
            FUZZ_CHECK(lf + 1 == got.size(),
                       SlotName(s) + " has a line feed before its end: \"" + Shown(got) + "\"");
    }
    for (uint32_t age = d->ring.lineCount; age < kRingSlots; ++age) {
        const uint32_t s = SlotMinus(d->ring.newest, age);
        FUZZ_CHECK(d->ring.line(s) == nullptr, SlotName(s) + " outside the run holds \"" +
                                                   Shown(d->ring.line(s) ? d->ring.line(s) : "") +
                                                   "\"");
    }
}
