// A reader of aggregate-layout listings that keeps to Zelvon's listing-reader rules to the
// letter (pieces of at most 399 characters, "Aggregate" then "structure" and five items, member
// lines "| " read as "%s %d %s %d", the name from column 44 to the next bar), so that tests and
// the fuzz target see what Zelvon will load from zelvon-layout's output; and a strict parser of
// the extra fields that the tool writes after the name.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace layoutcheck {

struct ReadMember {
    std::string name;
    int offset = 0;
    int length = 0;
    std::string extras; // the text after the bar that closes the name, trimmed
};

struct ReadStruct {
    std::string tag;
    int size = 0;
    std::vector<ReadMember> members;
};

struct ReadResult {
    std::vector<ReadStruct> structs;
    // Lines the reader's rules leave open or that lose something: every one is a fault of the
    // writer (a header without five items, a name past 63 characters, a member line with no
    // bar after the name, a line longer than a piece).
    std::vector<std::string> problems;

    const ReadStruct *find(std::string_view tag) const {
        for (const ReadStruct &s : structs)
            if (s.tag == tag)
                return &s;
        return nullptr;
    }
};

inline void TrimRightBlanks(std::string *s) {
    while (!s->empty() && std::strchr(" \t\r\n", s->back()))
        s->pop_back();
}

inline ReadResult ReadListingText(std::string_view text) {
    ReadResult r;
    ReadStruct *open = nullptr;
    size_t at = 0;
    while (at < text.size()) {
        // fgets with a 400-byte buffer: up to 399 characters, the line feed included.
        size_t n = 0;
        while (n < 399 && at + n < text.size() && text[at + n] != '\n')
            ++n;
        if (n < 399 && at + n < text.size())
            ++n; // the line feed
        else if (n == 399 && at + n < text.size() && text[at + n] != '\n')
            r.problems.push_back("a line longer than 399 characters");
        const std::string line(text.substr(at, n));
        at += n;
        if (line.find('\0') != std::string::npos)
            r.problems.push_back("a NUL byte in a line");
        const char *s = line.c_str();
        if (const char *agg = std::strstr(s, "Aggregate")) {
            const char *st = std::strstr(agg, "structure");
            char w1[64], tag[64], w3[64], w4[64];
            int size = 0;
            if (!st || std::sscanf(st, "%63s %63s %63s %63s %d", w1, tag, w3, w4, &size) != 5) {
                r.problems.push_back("a header line without five items: " + line);
                open = nullptr;
                continue;
            }
            bool known = false;
            for (const ReadStruct &k : r.structs)
                known = known || k.tag == tag;
            if (known) {
                open = nullptr;
                continue;
            }
            r.structs.push_back({tag, size, {}});
            open = &r.structs.back();
        } else if (line.rfind("| ", 0) == 0 && open) {
            char w1[400], w3[400];
            int offset = 0, length = 0;
            if (std::sscanf(s, "%399s %d %399s %d", w1, &offset, w3, &length) != 4 || length <= 0)
                continue;
            if (line.size() < 44) {
                r.problems.push_back("a member line shorter than 44 characters: " + line);
                continue;
            }
            const size_t bar = line.find('|', 43);
            if (bar == std::string::npos) {
                r.problems.push_back("no bar after the member name: " + line);
                continue;
            }
            std::string name = line.substr(43, bar - 43);
            TrimRightBlanks(&name);
            if (name.size() > 63)
                r.problems.push_back("a member name longer than 63 characters: " + line);
            std::string extras = line.substr(bar + 1);
            TrimRightBlanks(&extras);
            while (!extras.empty() && extras.front() == ' ')
                extras.erase(0, 1);
            open->members.push_back({name, offset, length, extras});
        }
    }
    return r;
}

// The extra fields of one member, as zelvon-layout defines them.
struct Extras {
    std::string kind;
    bool isSigned = false;
    std::string tag;
    bool isArray = false;
    unsigned long long elem = 0, count = 0;
    bool isBits = false;
    unsigned shift = 0, width = 0;
};

inline bool ParseNumber(std::string_view s, unsigned long long *v) {
    if (s.empty() || (s.size() > 1 && s[0] == '0') || s.size() > 19)
        return false;
    *v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        *v = *v * 10 + unsigned(c - '0');
    }
    return true;
}

// False, with `why`, when `text` breaks the syntax: fields out of order or repeated, an
// unknown kind, a malformed number, elem without count.
inline bool ParseExtras(std::string_view text, Extras *e, std::string *why) {
    static const char *const kKinds[] = {"int", "bool",   "char",  "enum", "float",
                                         "ptr", "struct", "union", "other"};
    static const char *const kOrder[] = {"kind", "signed", "tag", "elem", "count", "bits"};
    int last = -1;
    size_t at = 0;
    bool hasCount = false;
    while (at <= text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view field = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = field.find('=');
        const std::string_view key = field.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? "" : field.substr(eq + 1);
        int place = -1;
        for (int i = 0; i < 6; ++i)
            if (key == kOrder[i])
                place = i;
        if (place < 0 || place <= last) {
            *why = "field out of order, repeated or unknown: " + std::string(field);
            return false;
        }
        if ((place == 1) != (eq == std::string_view::npos)) {
            *why = "a flag with a value or a field without one: " + std::string(field);
            return false;
        }
        last = place;
        unsigned long long a = 0, b = 0;
        switch (place) {
        case 0: {
            bool ok = false;
            for (const char *k : kKinds)
                ok = ok || value == k;
            if (!ok) {
                *why = "unknown kind " + std::string(value);
                return false;
            }
            e->kind = value;
            break;
        }
        case 1: e->isSigned = true; break;
        case 2:
            if (value.empty()) {
                *why = "empty tag";
                return false;
            }
            e->tag = value;
            break;
        case 3:
            if (!ParseNumber(value, &e->elem)) {
                *why = "bad elem " + std::string(value);
                return false;
            }
            e->isArray = true;
            break;
        case 4:
            if (!ParseNumber(value, &e->count)) {
                *why = "bad count " + std::string(value);
                return false;
            }
            hasCount = true;
            break;
        case 5: {
            const size_t colon = value.find(':');
            if (colon == std::string_view::npos || !ParseNumber(value.substr(0, colon), &a) ||
                !ParseNumber(value.substr(colon + 1), &b) || b == 0 || b > 64) {
                *why = "bad bits " + std::string(value);
                return false;
            }
            e->isBits = true;
            e->shift = unsigned(a);
            e->width = unsigned(b);
            break;
        }
        }
        if (end == text.size())
            break;
    }
    if (last < 0 || e->kind.empty()) {
        *why = "no kind";
        return false;
    }
    if (e->isArray != hasCount) {
        *why = "elem and count go together";
        return false;
    }
    return true;
}

} // namespace layoutcheck
