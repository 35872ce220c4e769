// The records of printed pointer values: a table by line text under one lock, written by the
// engine thread, read by the display's point-and-click on the user-interface thread.
#include "core/pointer_words.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Record {
    size_t begin = 0, end = 0;
    std::string command;
    uint64_t serial = 0; // which note it is, so the order's older entries can be told apart
};

struct Table {
    std::mutex lock;
    std::unordered_map<std::string, Record, TextHash, std::equal_to<>> lines;
    std::deque<std::pair<std::string, uint64_t>> order; // oldest first
    uint64_t serial = 0;
};

Table &table() {
    static Table t;
    return t;
}

} // namespace

void NotePointerWord(std::string_view line, size_t begin, size_t end, std::string_view command) {
    if (begin >= end || end > line.size() || command.empty())
        return;
    Table &t = table();
    std::lock_guard hold(t.lock);
    const uint64_t serial = ++t.serial;
    std::string key(line);
    t.lines.insert_or_assign(key, Record{begin, end, std::string(command), serial});
    t.order.emplace_back(std::move(key), serial);
    while (t.order.size() > kPointerWordLines) {
        const auto &[oldest, at] = t.order.front();
        // A line noted again later is kept: only its newest note counts.
        if (auto it = t.lines.find(oldest); it != t.lines.end() && it->second.serial == at)
            t.lines.erase(it);
        t.order.pop_front();
    }
}

bool PointerWordCommand(std::string_view line, size_t column, std::string *command) {
    line = line.substr(0, line.find('\n'));
    if (column >= line.size())
        return false;
    Table &t = table();
    std::lock_guard hold(t.lock);
    if (t.lines.empty())
        return false;
    // The recorded text is the line or its end: a line the engine's text continued holds the
    // debugger's prompt before it.
    for (size_t from = 0; from <= column; ++from) {
        const auto it = t.lines.find(line.substr(from));
        if (it == t.lines.end())
            continue;
        const Record &r = it->second;
        if (column - from < r.begin || column - from >= r.end)
            return false;
        *command = r.command;
        return true;
    }
    return false;
}

void ForgetPointerWords() {
    Table &t = table();
    std::lock_guard hold(t.lock);
    t.lines.clear();
    t.order.clear();
}
