// ShapeShownText: NUL bytes and carriage returns out, the escape filter, then the stamper, over a
// chunk bound for the display; the carriage returns that return go back in for the display.
// The filter and the stamper see exactly the bytes they always saw, so the log is unchanged.
#include "link/shown_text.h"

#include "link/receive_thread.h"
#include "settings/preferences.h"

#include <algorithm>
#include <cstring>

ShownText::ShownText() {
    stamper.atLineStart = !ShownLineOpen();
}

namespace {

// Filters n bytes in place, in pieces cut where the returns stand: the filter goes on from
// piece to piece as from read to read, and each return's place in what it keeps goes to
// `returnsShown`. Colour changes are made offsets into the whole.
size_t filter_around_returns(EscapeFilter &f, char *text, size_t n,
                             const std::vector<uint32_t> &returns,
                             std::vector<uint32_t> &returnsShown,
                             std::vector<AttrChange> *changes) {
    size_t kept = 0, from = 0;
    for (size_t i = 0; i <= returns.size(); ++i) {
        const size_t to = i < returns.size() ? returns[i] : n;
        const size_t first = changes ? changes->size() : 0;
        const size_t got = FilterEscapes(f, text + from, to - from, text + kept, changes);
        if (changes)
            for (size_t c = first; c < changes->size(); ++c)
                (*changes)[c].offset += uint32_t(kept);
        kept += got;
        if (i < returns.size())
            returnsShown.push_back(uint32_t(kept));
        from = to;
    }
    return kept;
}

// The returns that go to the display, into `kept`: none at a line's start (the line is where it
// would return to), none before a line feed (that pair ends a line), one for several at one
// place; `held` (from the chunk before) stands before all. True when one stands at the end:
// the next byte decides.
bool choose_returns(std::string_view text, bool atLineStart, bool held,
                    const std::vector<uint32_t> &at, std::vector<uint32_t> &kept) {
    const size_t n = text.size();
    auto line_start = [&](size_t k) { return k == 0 ? atLineStart : text[k - 1] == '\n'; };
    bool atEnd = false;
    auto take = [&](size_t k) {
        if (k == n)
            atEnd = true;
        else if (text[k] != '\n' && !line_start(k) && (kept.empty() || kept.back() != k))
            kept.push_back(uint32_t(k));
    };
    if (held)
        take(0);
    for (uint32_t k : at)
        take(k);
    return atEnd && !line_start(n);
}

// The display's text when it differs from the log's: the stamps, the returns and the colour
// changes put together in one pass. Each stamp is plain, the text after it in its colour.
void compose(ShownText &s, std::string_view text, const char *stamp, TextAttr &start) {
    std::string &out = s.display;
    std::vector<AttrChange> &changes = s.displayChanges;
    const std::vector<AttrChange> &in = s.changes;
    const std::vector<uint32_t> &returns = s.returns;
    out.clear();
    TextAttr textAttr = start, shown = start;
    auto show = [&](TextAttr a) {
        if (a == shown)
            return;
        shown = a;
        const uint32_t at = uint32_t(out.size());
        if (at == 0) {
            start = a;
        } else if (!changes.empty() && changes.back().offset == at) {
            changes.back().attr = a;
            if (a == (changes.size() > 1 ? changes[changes.size() - 2].attr : start))
                changes.pop_back();
        } else {
            changes.push_back({at, a});
        }
    };
    const size_t n = text.size();
    size_t k = 0, ci = 0, ri = 0;
    bool atStart = s.stamper.atLineStart;
    for (;;) {
        while (ci < in.size() && in[ci].offset == k)
            textAttr = in[ci++].attr;
        if (k == n)
            break;
        if (stamp && atStart) {
            show(TextAttr{});
            s.stamps.push_back(uint32_t(out.size()));
            out.append(stamp, LINE_STAMP_LENGTH);
        }
        if (ri < returns.size() && returns[ri] == k) {
            out.push_back('\r');
            ++ri;
        }
        show(textAttr);
        size_t next = n;
        if (ri < returns.size())
            next = std::min<size_t>(next, returns[ri]);
        if (ci < in.size())
            next = std::min<size_t>(next, in[ci].offset);
        if (stamp)
            if (const void *lf = std::memchr(text.data() + k, '\n', next - k))
                next = size_t(static_cast<const char *>(lf) - text.data()) + 1;
        out.append(text.data() + k, next - k);
        atStart = text[next - 1] == '\n';
        k = next;
    }
    s.stamper.atLineStart = atStart;
}

// `text` without its carriage returns.
void drop_returns(std::string_view text, std::string &out) {
    out.clear();
    const char *p = text.data(), *end = p + text.size();
    while (p < end) {
        const void *cr = std::memchr(p, '\r', size_t(end - p));
        const char *stop = cr ? static_cast<const char *>(cr) : end;
        out.append(p, size_t(stop - p));
        p = stop + (stop < end);
    }
}

} // namespace

ShownChunk ShapeShownText(ShownText &s, const char *raw, size_t n) {
    // Zelvon's own text has ended the line since: what comes begins a line of its own.
    if (!s.stamper.atLineStart && !ShownLineOpen()) {
        s.stamper.atLineStart = true;
        s.heldReturn = false;
    }
    const uint32_t escapes = g_preferences.escapeSequences.load();
    const bool overwrite = g_preferences.carriageReturn.load() == CR_OVERWRITE;
    const bool stamping = g_preferences.timestamps.load() == TIMES_ON;
    // One time for the whole chunk, as each read carries the time it arrived.
    TimeOfDay now{};
    char stamp[LINE_STAMP_LENGTH + 1];
    if (stamping) {
        now = LineClockNow();
        FormatLineStamp(now, stamp);
    }
    if (escapes != ESCAPES_COLOR)
        s.escapes.attr = TextAttr{};
    if (s.clean.size() < n + 1)
        s.clean.resize(n + 1);
    char *text = s.clean.data();
    s.returns.clear();
    s.returnsShown.clear();
    s.changes.clear();
    size_t kept = StripNulCr(raw, n, text, overwrite ? &s.returns : nullptr);

    ShownChunk out;
    out.startAttr = s.escapes.attr;
    std::vector<AttrChange> *changes = escapes == ESCAPES_COLOR ? &s.changes : nullptr;
    if (escapes == ESCAPES_RAW)
        s.returns.swap(s.returnsShown);
    else if (s.returns.empty())
        kept = FilterEscapes(s.escapes, text, kept, text, changes);
    else
        kept = filter_around_returns(s.escapes, text, kept, s.returns, s.returnsShown, changes);
    const std::string_view filtered(text, kept);
    s.returns.clear();
    const bool held = s.heldReturn;
    s.heldReturn = overwrite &&
                   choose_returns(filtered, s.stamper.atLineStart, held, s.returnsShown, s.returns);

    s.stamps.clear();
    s.displayChanges.clear();
    if (s.returns.empty() && s.changes.empty() && (!stamping || IsPlainAttr(out.startAttr))) {
        // Plain text, the most of what arrives: the log's text is the display's.
        if (stamping) {
            s.display.clear();
            StampLines(s.stamper, text, kept, now, &s.display, &s.stamps);
            out.display = s.display;
        } else {
            if (kept > 0)
                s.stamper.atLineStart = text[kept - 1] == '\n';
            out.display = filtered;
        }
        out.log = out.display;
    } else {
        compose(s, filtered, stamping ? stamp : nullptr, out.startAttr);
        out.display = s.display;
        if (s.returns.empty()) {
            out.log = out.display;
        } else {
            drop_returns(out.display, s.log);
            out.log = s.log;
        }
    }
    out.changes = s.displayChanges;
    out.stamps = s.stamps;
    if (!out.display.empty())
        SetShownLineOpen(!s.stamper.atLineStart);
    return out;
}

ShownChunk ReleaseHeldReturn(ShownText &s) {
    ShownChunk out;
    if (!s.heldReturn)
        return out;
    s.heldReturn = false;
    // Zelvon's own text has ended the line since: there is nothing to return on.
    if (!ShownLineOpen()) {
        s.stamper.atLineStart = true;
        return out;
    }
    s.display.assign(1, '\r');
    out.display = s.display;
    out.startAttr = s.escapes.attr;
    return out;
}

void EndShownSequence(ShownText &s) {
    s.escapes = EscapeFilter{};
    s.heldReturn = false;
}
