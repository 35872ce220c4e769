// The run list operations: every one leaves the runs in their canonical form (first at 0, no
// equal neighbours, none at or past the end, no lone plain run) and within the cap.
#include "core/text_attrs.h"

#include <algorithm>

namespace {

// A default colour must carry 0, since attributes are compared field by field and a leftover value
// would make two equal looks differ.
bool color_valid(uint32_t kind, uint32_t value) {
    switch (kind) {
    case COLOR_KIND_DEFAULT: return value == 0;
    case COLOR_KIND_PALETTE: return value <= 255;
    case COLOR_KIND_RGB: return true;
    default: return false;
    }
}

// Adds a run at `at` (not before the last one's begin) to runs being built.
void push(AttrRuns &out, size_t at, TextAttr attr) {
    // A run starting at the same place replaces the last one, and may then match the run before
    // it: with A at 0 and B at 5, pushing A at 5 leaves only A at 0.
    if (!out.empty() && out.back().begin == at)
        out.pop_back();
    if (!out.empty() && out.back().attr == attr)
        return;
    out.push_back({uint32_t(at), attr});
}

// The lone plain run is looked for last, because trimming can create it: plain at 0 and bold at 5,
// cut to 5 bytes, leaves just the plain run, which is cleared.
void finish(AttrRuns &runs, size_t length) {
    while (!runs.empty() && runs.back().begin >= length)
        runs.pop_back();
    if (runs.size() > kMaxRunsPerLine)
        runs.resize(kMaxRunsPerLine);
    if (runs.size() == 1 && IsPlainAttr(runs[0].attr))
        runs.clear();
}

} // namespace

bool AttrValid(TextAttr a) {
    return color_valid(a.fgKind, a.fg) && color_valid(a.bgKind, a.bg) && a.flags <= ATTR_ALL;
}

void AppendRun(AttrRuns &runs, size_t length, size_t added, TextAttr attr) {
    if (added == 0)
        return;
    if (runs.empty()) {
        if (IsPlainAttr(attr))
            return;
        // The bytes already there had no runs, so they need a plain one from 0 before the new
        // attribute can start at `length`.
        if (length > 0)
            runs.push_back({0, TextAttr{}});
        runs.push_back({uint32_t(length), attr});
        return;
    }
    // At the cap no run is added, and the new bytes take the last run's attribute.
    if (runs.back().attr == attr || runs.size() >= kMaxRunsPerLine)
        return;
    runs.push_back({uint32_t(length), attr});
}

void AppendRuns(AttrRuns &runs, size_t length, size_t added, TextAttr start,
                std::span<const AttrChange> changes) {
    size_t at = 0;
    TextAttr attr = start;
    for (const AttrChange &c : changes) {
        if (c.offset >= added)
            break;
        // Of several changes at one offset only the last counts, as no bytes lie between them.
        if (c.offset > at) {
            AppendRun(runs, length + at, c.offset - at, attr);
            at = c.offset;
        }
        attr = c.attr;
    }
    AppendRun(runs, length + at, added - at, attr);
}

void SpliceRuns(AttrRuns &runs, size_t length, size_t begin, size_t end, size_t replacement,
                TextAttr attr) {
    end = std::min(end, length);
    begin = std::min(begin, end);
    if (begin == length) {
        AppendRun(runs, length, replacement, attr);
        return;
    }
    AttrRuns out;
    out.reserve(runs.size() + 2);
    // Stands for the plain bytes of a line without runs; any run pushed at 0 replaces it.
    push(out, 0, TextAttr{});
    for (const AttrRun &r : runs) {
        if (r.begin >= begin)
            break;
        push(out, r.begin, r.attr);
    }
    if (replacement > 0)
        push(out, begin, attr);
    const size_t after = begin + replacement;
    if (end < length) {
        // The run holding `end` may begin inside the replaced bytes, so it is restated where the
        // tail now starts. With A at 0 and B at 4 in 10 bytes, replacing [2, 6) by one byte of C
        // gives A at 0, C at 2, B at 3.
        push(out, after, AttrAt(runs, end));
        for (const AttrRun &r : runs)
            if (r.begin > end)
                push(out, r.begin - end + after, r.attr);
    }
    finish(out, length - (end - begin) + replacement);
    runs.swap(out);
}

void CutRuns(AttrRuns &runs, size_t length) {
    finish(runs, length);
}

AttrRuns SliceRuns(const AttrRuns &runs, size_t begin, size_t end) {
    AttrRuns out;
    if (runs.empty() || begin >= end)
        return out;
    // The run that holds `begin` usually starts before it, so it is restated at 0 and the later
    // ones are shifted down.
    push(out, 0, AttrAt(runs, begin));
    for (size_t i = RunIndexAt(runs, begin) + 1; i < runs.size() && runs[i].begin < end; ++i)
        push(out, runs[i].begin - begin, runs[i].attr);
    finish(out, end - begin);
    return out;
}

size_t RunIndexAt(const AttrRuns &runs, size_t offset) {
    // Finds the first run that begins after `offset`; the one before it holds the byte. An empty
    // list also gives 0, so callers must check for runs before indexing, as AttrAt does.
    const auto after = std::upper_bound(runs.begin(), runs.end(), offset,
                                        [](size_t at, const AttrRun &r) { return at < r.begin; });
    return after == runs.begin() ? 0 : size_t(after - runs.begin()) - 1;
}

TextAttr AttrAt(const AttrRuns &runs, size_t offset) {
    return runs.empty() ? TextAttr{} : runs[RunIndexAt(runs, offset)].attr;
}

bool RunsValid(const AttrRuns &runs, size_t length) {
    if (runs.empty())
        return true;
    // A line of 0 bytes can have no runs, since even a begin of 0 is not before its end.
    if (runs.size() > kMaxRunsPerLine || runs[0].begin != 0 || runs.back().begin >= length)
        return false;
    if (runs.size() == 1 && IsPlainAttr(runs[0].attr))
        return false;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!AttrValid(runs[i].attr))
            return false;
        if (i > 0 && (runs[i].begin <= runs[i - 1].begin || runs[i].attr == runs[i - 1].attr))
            return false;
    }
    return true;
}
