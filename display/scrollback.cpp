// Appending to and erasing the scrollback ring, with the backspace filter, the carriage
// return's overwrite and the colours of each line.
#include "display/scrollback.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

// The filter treats the text as a stack: a backspace pops the character before it, if
// any, else it goes alone. Stored text never holds a backspace, so continuing a line only
// needs to run over the new piece, never over what is already stored.
//
// `dst` holds *len filtered characters; src (n bytes) is appended through the filter.
// dst may equal src (writing never overtakes reading), and needs room for
// min(*len + n, limit - 1) + 1 bytes: characters other than the line feed are dropped once
// the line has limit - 2 of them, so that a line feed and the zero still fit.
static void filter_slow(char *dst, size_t *len, uint32_t *lineFeeds, const char *src, size_t n,
                        size_t limit, size_t *lowest = nullptr) {
    size_t out = *len;
    for (size_t i = 0; i < n; ++i) {
        char c = src[i];
        if (c == '\b') {
            if (out > 0 && dst[--out] == '\n')
                --*lineFeeds;
            if (lowest && out < *lowest)
                *lowest = out;
            continue;
        }
        if (c == '\n') {
            if (out + 1 >= limit)
                continue;
            ++*lineFeeds;
        } else if (out + 2 >= limit) {
            continue;
        }
        dst[out++] = c;
    }
    dst[out] = '\0';
    *len = out;
}

// Almost every piece holds no backspace and fits the line store: it is copied as it is, and
// only its line feeds are counted.
static void filter_append(char *dst, size_t *len, uint32_t *lineFeeds, const char *src, size_t n,
                          size_t limit, size_t *lowest = nullptr) {
    if (*len + n + 2 >= limit || std::memchr(src, '\b', n)) {
        filter_slow(dst, len, lineFeeds, src, n, limit, lowest);
        return;
    }
    for (const char *p = src, *end = src + n;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++*lineFeeds;
    if (dst + *len != src)
        std::memmove(dst + *len, src, n);
    *len += n;
    dst[*len] = '\0';
}

size_t ApplyBackspaces(char *text) {
    size_t len = 0;
    uint32_t lineFeeds = 0;
    size_t n = std::strlen(text);
    filter_slow(text, &len, &lineFeeds, text, n, SIZE_MAX);
    return len;
}

size_t ShownLength(const char *line) {
    const char *lf = std::strchr(line, '\n');
    return lf ? size_t(lf - line) : std::strlen(line);
}

std::string_view NewestShownText(const Scrollback &ring) {
    uint32_t s = ring.newest;
    for (uint32_t k = 0; k < 2 && k < ring.lineCount; ++k, s = SlotBefore(s)) {
        std::string_view shown = ring.shown(s);
        shown.remove_prefix(std::min<size_t>(ring.stampLength[s], shown.size()));
        if (!shown.empty())
            return shown;
    }
    return {};
}

Scrollback::Scrollback() {
    erase();
}

// Only filled slots are freed: a ring is often mostly empty, and freeing nothing 10240 times
// is not free under a memory checker.
Scrollback::~Scrollback() {
    for (char *line : lines)
        if (line)
            std::free(line);
}

void Scrollback::touch(uint32_t s) {
    if (++changeCount == 0)
        changeCount = 1;
    changed[s] = changeCount;
}

void Scrollback::set_newest(char *line, size_t length, size_t bytes, uint32_t lineFeeds) {
    touch(newest);
    // A slot keeps a little room for runs, as for bytes; what a line of many colours took
    // goes back.
    if (runs[newest].capacity() > 16)
        AttrRuns().swap(runs[newest]);
    else
        runs[newest].clear();
    stampLength[newest] = 0;
    editing = false;
    newestChangedFrom = 0;
    lines[newest] = line;
    capacity[newest] = uint32_t(bytes);
    newestLength = length;
    newestCapacity = bytes;
    newestLineFeeds = lineFeeds;
    if (lineCount < kRingSlots)
        ++lineCount;
}

AppendResult Scrollback::start_line(char *text) {
    newest = SlotAfter(newest);
    std::free(lines[newest]); // the oldest line when the ring is full
    size_t n = std::strlen(text);
    size_t len = 0;
    uint32_t lineFeeds = 0;
    filter_append(text, &len, &lineFeeds, text, n, kLineBytes);
    size_t bytes = n + 1;
    if (bytes > len + 1 + 4096) {
        // A huge text cut to the line limit gives back what it no longer needs.
        if (char *shrunk = static_cast<char *>(std::realloc(text, len + 1))) {
            text = shrunk;
            bytes = len + 1;
        }
    }
    set_newest(text, len, bytes, lineFeeds);
    return AppendResult::NewLine;
}

// The slot's allocation is kept when the line fits it and does not waste most of it; a
// line that once was long gives its room back.
char *Scrollback::open_line(size_t need, size_t *bytesOut) {
    newest = SlotAfter(newest);
    if (need > kLineBytes)
        need = kLineBytes;
    char *line = lines[newest];
    size_t bytes = capacity[newest];
    if (!line || bytes < need || bytes > 4 * need + 256) {
        std::free(line);
        bytes = need < 64 ? 64 : need;
        line = static_cast<char *>(std::malloc(bytes));
        if (!line) { // out of memory: the slot holds an empty line
            lines[newest] = nullptr;
            line = static_cast<char *>(std::calloc(1, 1));
            bytes = 1;
        }
    }
    *bytesOut = bytes;
    return line;
}

AppendResult Scrollback::start_line(std::string_view text) {
    size_t bytes = 0;
    char *line = open_line(text.size() + 1, &bytes);
    if (bytes == 1)
        text = {};
    size_t len = 0;
    uint32_t lineFeeds = 0;
    filter_append(line, &len, &lineFeeds, text.data(), text.size(), kLineBytes);
    set_newest(line, len, bytes, lineFeeds);
    return AppendResult::NewLine;
}

// The joined line grows in place, doubling its allocation, so a long line arriving in many
// small pieces costs time in proportion to its length, not to its length squared.
bool Scrollback::grow_newest(size_t need) {
    if (need > kLineBytes)
        need = kLineBytes;
    if (need <= newestCapacity)
        return true;
    size_t bytes = newestCapacity * 2;
    if (bytes < need)
        bytes = need;
    if (bytes > kLineBytes)
        bytes = kLineBytes;
    char *grown = static_cast<char *>(std::realloc(lines[newest], bytes));
    if (!grown)
        return false; // out of memory: the line stays as it was
    lines[newest] = grown;
    newestCapacity = bytes;
    capacity[newest] = uint32_t(bytes);
    return true;
}

AppendResult Scrollback::continue_line(std::string_view text) {
    size_t n = text.size();
    if (!grow_newest(newestLength + n + 1))
        return AppendResult::NewestChanged;
    touch(newest);
    newestChangedFrom = newestLength;
    filter_append(lines[newest], &newestLength, &newestLineFeeds, text.data(), n, kLineBytes,
                  &newestChangedFrom);
    return AppendResult::NewestChanged;
}

// The general way is for what the plain way (bytes and the byte-wise backspace filter) would
// store otherwise: colours, a stamp, a carriage return that overwrites, a backspace over a
// UTF-8 character, or a newest line that has colours, a stamp (which a backspace must not
// reach) or is being overwritten.
static bool needs_general_way(const Scrollback &r, std::string_view text, const PieceLook &look) {
    if (!look.plain() || r.editing)
        return true;
    if (r.newestLineFeeds == 0 && (!r.runs[r.newest].empty() || r.stampLength[r.newest] > 0))
        return true;
    if (r.rules.overwrite && std::memchr(text.data(), '\r', text.size()))
        return true;
    return r.rules.encoding == TextEncoding::Utf8 && std::memchr(text.data(), '\b', text.size());
}

AppendResult Scrollback::append(OwnedText text) {
    assert(text && "the ring is handed text, never nothing");
    if (!lines[newest])
        erase();
    const std::string_view view(text.get(), std::strlen(text.get()));
    if (needs_general_way(*this, view, PieceLook{}))
        return write_piece(view, PieceLook{});
    if (newestLineFeeds > 0)
        return start_line(text.release());
    return continue_line(view);
}

AppendResult Scrollback::append(std::string_view text, const PieceLook &look) {
    if (const void *zero = std::memchr(text.data(), '\0', text.size()))
        text = text.substr(0, size_t(static_cast<const char *>(zero) - text.data()));
    if (!lines[newest])
        erase();
    if (needs_general_way(*this, text, look))
        return write_piece(text, look);
    if (newestLineFeeds > 0)
        return start_line(text);
    return continue_line(text);
}

namespace {

// The attributes of a piece, walked along it part by part: the attribute in force where a
// part begins and the changes inside it, as offsets into the part.
struct LookWalk {
    TextAttr attr;
    std::span<const AttrChange> changes;
    size_t next = 0;
    std::vector<AttrChange> part;

    // Parts are taken in order; [begin, end) of the piece.
    void take(size_t begin, size_t end) {
        while (next < changes.size() && changes[next].offset <= begin)
            attr = changes[next++].attr;
        part.clear();
        for (size_t i = next; i < changes.size() && changes[i].offset < end; ++i)
            part.push_back({uint32_t(changes[i].offset - begin), changes[i].attr});
    }
    // Past `end`: the attribute in force there.
    void pass(size_t end) {
        while (next < changes.size() && changes[next].offset < end)
            attr = changes[next++].attr;
    }
};

// Where the character before `end` begins: a whole UTF-8 sequence, else the byte; never
// before `floor`.
size_t character_before(const char *text, size_t floor, size_t end, TextEncoding encoding) {
    size_t at = end - 1;
    if (encoding != TextEncoding::Utf8 || static_cast<unsigned char>(text[at]) < 0x80)
        return at;
    size_t b = at;
    while (b > floor && at - b < 3 && (static_cast<unsigned char>(text[b]) & 0xC0) == 0x80)
        --b;
    const Utf8Step step = DecodeUtf8(std::string_view(text + b, end - b));
    return step.kind == Utf8Kind::Char && b + step.length == end ? b : at;
}

} // namespace

AppendResult Scrollback::write_piece(std::string_view text, const PieceLook &look) {
    AppendResult result = AppendResult::NewestChanged;
    if (newestLineFeeds > 0) {
        size_t bytes = 0;
        char *line = open_line(text.size() + 1, &bytes);
        line[0] = '\0';
        set_newest(line, 0, bytes, 0);
        result = AppendResult::NewLine;
    }
    touch(newest);
    newestChangedFrom = newestLength;
    LookWalk walk{look.start, look.changes, 0, {}};
    size_t pos = 0;
    // A stamp begins its line and keeps the plain attribute; a piece that continues a line
    // has none, and bytes that could not be a stamp are the line's text.
    const size_t stamp = std::min<size_t>(look.stamp, text.size());
    if (stamp > 0 && newestLength == 0 && !editing &&
        text.substr(0, stamp).find_first_of("\b\r\n") == std::string_view::npos) {
        put_bytes(text.substr(0, stamp), TextAttr{}, {});
        stampLength[newest] = uint8_t(newestLength);
        walk.pass(stamp);
        pos = stamp;
    }
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\b' && !(rules.overwrite && text[end] == '\r') &&
               !(editing && text[end] == '\n'))
            ++end;
        if (end > pos) {
            walk.take(pos, end);
            if (editing)
                edit_bytes(text.substr(pos, end - pos), walk.attr, walk.part);
            else
                put_bytes(text.substr(pos, end - pos), walk.attr, walk.part);
            walk.pass(end);
        }
        if (end == text.size())
            break;
        if (text[end] == '\n') { // the line being overwritten ends; its line feed goes in below
            end_edit_line();
            pos = end;
            continue;
        }
        if (text[end] == '\b')
            editing ? edit_backspace() : backspace();
        else
            carriage_return();
        pos = end + 1;
    }
    if (editing)
        store_edit();
    return result;
}

// Bytes at the end of the newest line, as the plain filter stores them: other characters
// stop once the line holds kLineBytes - 2, a line feed still goes in up to kLineBytes - 1.
void Scrollback::put_bytes(std::string_view bytes, TextAttr start,
                           std::span<const AttrChange> changes) {
    if (bytes.empty() || !grow_newest(newestLength + bytes.size() + 1))
        return;
    const size_t before = newestLength;
    char *line = lines[newest];
    size_t kept = bytes.size();
    if (newestLength + bytes.size() + 2 >= kLineBytes) {
        kept = 0;
        while (kept < bytes.size() && newestLength + kept + 2 < kLineBytes)
            ++kept;
    }
    std::memcpy(line + newestLength, bytes.data(), kept);
    newestLength += kept;
    for (const char *p = bytes.data(), *end = bytes.data() + kept;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++newestLineFeeds;
    AppendRuns(runs[newest], before, kept, start, changes);
    // Past the limit only line feeds still fit.
    for (size_t i = kept; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && newestLength + 1 < kLineBytes) {
            line[newestLength++] = '\n';
            ++newestLineFeeds;
            AppendRun(runs[newest], newestLength - 1, 1, start);
        }
    line[newestLength] = '\0';
}

// A backspace at the end of the line removes the character before it, but never the stamp.
void Scrollback::backspace() {
    const size_t floor = stampLength[newest];
    if (newestLength <= floor)
        return;
    char *line = lines[newest];
    const size_t at = character_before(line, floor, newestLength, rules.encoding);
    if (line[newestLength - 1] == '\n')
        --newestLineFeeds;
    newestLength = at;
    newestChangedFrom = std::min(newestChangedFrom, at);
    line[at] = '\0';
    CutRuns(runs[newest], at);
}

// A carriage return in a line whose shown part has ended (a text with more than one line
// feed) has nothing to go back to.
void Scrollback::carriage_return() {
    if (newestLineFeeds > 0)
        return;
    if (!editing) {
        const size_t stamp = stampLength[newest];
        edit.options = CellOptions{rules.encoding, rules.raw, true};
        LineBegin(edit, std::string_view(lines[newest] + stamp, newestLength - stamp),
                  SliceRuns(runs[newest], stamp, newestLength));
        editing = true;
    }
    note_edit_at_cursor();
    LineReturn(edit);
}

void Scrollback::edit_bytes(std::string_view bytes, TextAttr start,
                            std::span<const AttrChange> changes) {
    note_edit_at_cursor();
    LineWrite(edit, bytes, start, changes);
}

// Writing changes the line from the cursor on (a character cut off before it is written
// there too).
void Scrollback::note_edit_at_cursor() {
    newestChangedFrom = std::min(newestChangedFrom, stampLength[newest] + edit.cursor);
}

// Inside the line a backspace moves the cursor back a cell, as on a terminal, so that what
// follows overwrites from there; a character cut off before it goes.
void Scrollback::edit_backspace() {
    if (!edit.pending.empty()) {
        edit.pending.clear();
        return;
    }
    CellCursor c{edit.text, edit.options};
    Cell cell;
    size_t before = 0;
    while (c.pos < edit.cursor && NextCell(c, &cell))
        before = cell.begin;
    edit.cursor = before;
}

void Scrollback::end_edit_line() {
    note_edit_at_cursor();
    LineFinish(edit);
    store_edit();
}

// The edited text back into the slot, after the stamp. Once writing has reached the line's
// end again the edit is over: what a read cut off goes back into the line as its incomplete
// end, and the plain way appends to it from there.
void Scrollback::store_edit() {
    const size_t stamp = stampLength[newest];
    const size_t room = kLineBytes - 2 - stamp;
    if (edit.text.size() > room) {
        edit.text.resize(room);
        CutRuns(edit.runs, room);
        edit.pending.clear();
        if (edit.cursor > room)
            edit.cursor = room;
    }
    const bool done = edit.cursor >= edit.text.size();
    const std::string_view tail = done ? std::string_view(edit.pending) : std::string_view();
    const size_t length = stamp + edit.text.size() + tail.size();
    touch(newest);
    if (!grow_newest(length + 1))
        return;
    char *line = lines[newest];
    std::memcpy(line + stamp, edit.text.data(), edit.text.size());
    if (!tail.empty())
        std::memcpy(line + stamp + edit.text.size(), tail.data(), tail.size());
    line[length] = '\0';
    newestLength = length;
    AttrRuns &out = runs[newest];
    out.clear();
    AppendRun(out, 0, stamp, TextAttr{});
    for (size_t i = 0; i < edit.runs.size(); ++i) {
        const size_t end = i + 1 < edit.runs.size() ? edit.runs[i + 1].begin : edit.text.size();
        AppendRun(out, stamp + edit.runs[i].begin, end - edit.runs[i].begin, edit.runs[i].attr);
    }
    if (edit.runs.empty())
        AppendRun(out, stamp, edit.text.size(), TextAttr{});
    AppendRun(out, stamp + edit.text.size(), tail.size(), edit.pendingAttr);
    if (done) {
        editing = false;
        edit.text.clear();
        edit.runs.clear();
        edit.pending.clear();
    }
}

void Scrollback::erase() {
    for (char *&line : lines) {
        if (line)
            std::free(line);
        line = nullptr;
    }
    capacity.fill(0);
    for (AttrRuns &r : runs)
        if (!r.empty())
            AttrRuns().swap(r);
    stampLength.fill(0);
    for (uint32_t s = 0; s < kRingSlots; ++s)
        touch(s);
    editing = false;
    lines[0] = static_cast<char *>(std::calloc(1, 1));
    capacity[0] = 1;
    newestLength = 0;
    newestCapacity = 1;
    newestLineFeeds = 0;
    lineCount = 1;
    newest = 0;
}
