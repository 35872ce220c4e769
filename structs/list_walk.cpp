// The fl command: its words checked against the layouts, the reads of one entry after another,
// the entries printed in fm's member format, and the stops.
#include "structs/list_walk.h"

#include "core/link_state.h"
#include "core/log_file.h"
#include "structs/dump_decode.h"
#include "structs/dump_dialects.h"
#include "structs/line_output.h"
#include "structs/struct_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr char kUsage[] = "fl: usage: fl ADDR TAG.MEMBER [COUNT] [FIELD[,FIELD...]]\n";
// Both addressing texts end in their own line feed, because they close an "Entry N at PLACE: "
// line whose pattern has none.
constexpr char kAddressing1[] = "Addressing error 1. Try .i to page it in.\n";
constexpr char kAddressing2[] =
    "Addressing error 2. Increase COM Special Timeout on the heuristics dialog.\n";

// The text is cut at 699 characters, so an overlong word shortens a message instead of overrunning
// the buffer. The arguments go through C varargs, so a std::string has to be passed as c_str().
std::string format(const char *pattern, auto... args) {
    char text[700];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Only blanks separate words, and runs of them yield no empty word; a tab stays part of its word.
// The line must not be null.
std::vector<std::string> words_of(const char *line) {
    std::vector<std::string> words;
    const std::string_view s(line);
    for (size_t i = 0; (i = s.find_first_not_of(' ', i)) != std::string_view::npos;) {
        // The last word has no blank after it: find then gives npos, which the minimum turns into
        // the end of the line.
        const size_t e = std::min(s.find(' ', i), s.size());
        words.emplace_back(s.substr(i, e - i));
        i = e;
    }
    return words;
}

// A member and its offset in the structure; parsed members have theirs summed.
struct Placed {
    // Borrowed from the layout tables, so it is valid only until the next hReset.
    const MemberEntry *m;
    int64_t offset;
    // All elements of a parsed array together; for a listing member, the length as listed.
    int64_t size;
};

// Listing members bring their own offsets. Parsed members carry none, so each is placed where the
// one before it ends, with no padding added: a 4-byte member, then 8 elements of 2 bytes, then
// another member gives offsets 0, 4 and 20.
std::vector<Placed> placed_members(const StructEntry *s) {
    std::vector<Placed> out;
    const bool listing =
        s->members.head && static_cast<const MemberEntry *>(s->members.head)->nameText;
    int64_t running = 0;
    for (const LayoutNode *n = s->members.head; n; n = n->next) {
        const auto *m = static_cast<const MemberEntry *>(n);
        if (listing || m->nameText) {
            out.push_back({m, m->offset, m->elementSize});
        } else {
            // Multiplied in 64 bits so that a large dimension can't overflow. A count of 0 still
            // takes the room of one element.
            const int64_t size =
                std::max<int64_t>(int64_t(m->elementSize) * m->count, m->elementSize);
            out.push_back({m, running, size});
            running += size;
        }
    }
    return out;
}

bool parsed(const MemberEntry *m) {
    return m->nameText == nullptr;
}

// A member's name matches a field word: itself, itself with its dimension (comm for comm[16]),
// or a member inside it (stats for stats.runs).
bool names(std::string_view name, std::string_view field, bool inside) {
    // substr stops at the end of the name, so a name shorter than the field fails here. That, with
    // the length test below, keeps name[field.size()] within the name.
    if (name.substr(0, field.size()) != field)
        return false;
    if (name.size() == field.size())
        return true;
    const char next = name[field.size()];
    // Without this test on the following character, the field comm would also match a member
    // called command.
    return next == '[' || (inside && next == '.');
}

// The first match in declaration order wins. The result points into the vector passed in, so it
// must not outlive that vector.
const Placed *find_member(const std::vector<Placed> &members, std::string_view name) {
    for (const Placed &p : members)
        if (names(MemberName(p.m), name, false))
            return &p;
    return nullptr;
}

bool is_pointer_size(int64_t n) {
    return n == 4 || n == 8;
}

// The word that holds the next entry's pointer: MEMBER itself when it is a pointer, or the
// first pointer of MEMBER when it is an embedded list head.
bool find_link(const StructEntry *s, const std::vector<Placed> &members, const Placed &m,
               const std::string &tag, ListWalkPlan *plan, std::string *error) {
    // Parsed members are judged by element size and count with 4-byte pointers; listing members by
    // their extra fields when they have them, which also allows 8-byte pointers. Whatever fits no
    // case, arrays included, falls through to the error at the end.
    const MemberEntry *e = m.m;
    const char *name = plan->member.c_str();
    auto pointer = [&](int size) {
        // A pointer known to lead to another structure is refused, since its target can't be read
        // with this layout. Without a typeTag there is nothing to compare, and the member is
        // accepted.
        if (e->typeTag && std::strcmp(e->typeTag, s->name) != 0) {
            *error = format("fl: %s.%s points to a %s, not a %s.\n", tag.c_str(), name, e->typeTag,
                            s->name);
            return false;
        }
        plan->linkOffset = m.offset;
        plan->linkSize = size;
        return true;
    };
    // The pointer in an embedded head leads to the head inside the next entry, not to that entry's
    // start. headOffset records the distance that ListWalkReply takes off again: with the head at
    // offset 0x18, a pointer of 0x1018 means an entry at 0x1000.
    auto head = [&](int64_t offset, int size) {
        plan->embedded = true;
        plan->linkOffset = offset;
        plan->linkSize = size;
        plan->headOffset = m.offset;
        return true;
    };
    // Listing members mark arrays by flag, parsed ones by a count other than 1. An array has no
    // single pointer to follow, so each case below excludes it.
    const bool array = (e->valueFlags & VALUE_ARRAY) || (parsed(e) && e->count != 1);
    if (!array && parsed(e)) {
        // A parsed member says VALUE_PTR only for a pointer to a structure, so a plain 4-byte word
        // of kind VALUE_NONE has to be accepted too.
        if ((e->valueKind == VALUE_PTR || e->valueKind == VALUE_NONE) && e->elementSize == 4)
            return pointer(4);
        if (e->valueKind == VALUE_STRUCT) {
            // A nested structure whose first member is a pointer.
            const StructEntry *inner = hFindStruct(e->typeTag);
            const auto *first =
                inner ? static_cast<const MemberEntry *>(inner->members.head) : nullptr;
            // The inner structure's first member lies at its offset 0, so the pointer sits at the
            // nested member's own offset. A tag that is unknown, or declared without members,
            // leaves first null and ends in the error.
            if (first && first->elementSize == 4 && first->count == 1 &&
                (first->valueKind == VALUE_PTR || first->valueKind == VALUE_NONE))
                return head(m.offset, 4);
        }
    } else if (!array && e->valueKind == VALUE_NONE) {
        // A listing without extra fields, as 32-bit compilers wrote them: a word is a pointer,
        // anything larger a head that begins with one.
        if (e->elementSize == 4)
            return pointer(4);
        if (e->elementSize > 4)
            return head(m.offset, 4);
    } else if (!array && e->valueKind == VALUE_PTR && is_pointer_size(e->elementSize)) {
        return pointer(e->elementSize);
    } else if (!array && (e->valueKind == VALUE_STRUCT || e->valueKind == VALUE_UNION)) {
        // A listing names nested members by their full path. For a member run_list at offset 24,
        // this finds a pointer run_list.next also at offset 24. The dot in the prefix keeps
        // run_list2.next from matching.
        const std::string prefix = std::string(MemberName(e)) + ".";
        for (const Placed &p : members) {
            const MemberEntry *in = p.m;
            if (p.offset == m.offset && in->valueKind == VALUE_PTR &&
                is_pointer_size(in->elementSize) && !(in->valueFlags & VALUE_ARRAY) &&
                std::string_view(MemberName(in)).substr(0, prefix.size()) == prefix)
                return head(p.offset, in->elementSize);
        }
    }
    *error = format("fl: %s.%s is neither a pointer to a %s nor a list head.\n", tag.c_str(), name,
                    s->name);
    return false;
}

// False means that the word is not all digits, which ParseListWalk takes as the start of the field
// words; *count is then left as it was.
bool read_count(const std::string &w, uint32_t *count) {
    uint64_t v = 0;
    for (char c : w) {
        if (c < '0' || c > '9')
            return false;
        // Held at the 32-bit maximum after each digit, so a very long number can't wrap round into
        // the permitted range and is refused by the caller's range check.
        v = std::min<uint64_t>(v * 10 + uint64_t(c - '0'), uint64_t(UINT32_MAX));
    }
    *count = uint32_t(v);
    return !w.empty();
}

// A C number as QEMU's monitor and gdb read one: 0x hexadecimal, a leading 0 octal, else
// decimal; the whole word.
bool read_c_number(std::string_view w, uint64_t *value) {
    int base = 10;
    size_t i = 0;
    // A bare "0x" is too short for this test, goes on as octal and fails at the x. A single "0" is
    // also too short for the octal case and reads as decimal zero.
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X'))
        base = 16, i = 2;
    else if (w.size() > 1 && w[0] == '0')
        base = 8, i = 1;
    if (i >= w.size())
        return false;
    uint64_t v = 0;
    for (; i < w.size(); ++i) {
        const char c = w[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : 99;
        // Also turns away an 8 or 9 in an octal word, and through the value 99 any character that
        // is no digit at all.
        if (d >= base)
            return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    *value = v;
    return true;
}

bool read_hex(std::string_view w, uint64_t *value) {
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X'))
        w.remove_prefix(2);
    // The prefix is put back so that read_c_number takes the word as hexadecimal even when it
    // starts with 0: "010" gives 16, not 8. Sixteen digits just fill 64 bits.
    return !w.empty() && w.size() <= 16 && read_c_number("0x" + std::string(w), value);
}

// ADDR's value as the dialect reads the word, and in the classic dialect its form; false for
// a word that is no number (a symbol, an expression), whose value the first read tells.
bool read_address(std::string_view w, WalkAddressing *a, uint64_t *value) {
    // In the classic dialect the form is set before the digits are checked and stays set on
    // failure. BeginListWalk relies on this to tell a malformed % or colon address from a word
    // that may be a symbol.
    switch (a->dialect) {
    case DIALECT_CLASSIC: {
        uint64_t sel = 0;
        const size_t colon = w.find(':');
        if (!w.empty() && w[0] == '%') {
            a->form = WalkAddressing::Linear;
            // Nine characters are the percent sign and at most eight digits, so the value fits 32
            // bits.
            return w.size() <= 9 && read_hex(w.substr(1), value);
        }
        if (colon != std::string_view::npos) {
            a->form = WalkAddressing::Segmented;
            // For 28:1000 the selector is 0x28 and the offset 0x1000. Selectors are limited to 16
            // bits, offsets to 32.
            if (!read_hex(w.substr(0, colon), &sel) || sel > 0xffff ||
                !read_hex(w.substr(colon + 1), value) || *value > UINT32_MAX)
                return false;
            a->selector = uint32_t(sel);
            return true;
        }
        // A plain word is tried as hexadecimal, so a symbol spelled only with the letters a to f
        // is taken as a number.
        a->form = WalkAddressing::Offset;
        return read_hex(w, value) && *value <= UINT32_MAX;
    }
    case DIALECT_KDB:
    case DIALECT_KDB_MD: return ReadKdbNumber(w, value);
    case DIALECT_UBOOT: return read_hex(w, value) && *value <= UINT32_MAX;
    default: return read_c_number(w, value);
    }
}

// The word that addresses `value` in a request; false when the dialect cannot address it.
bool address_word(const WalkAddressing &a, uint64_t value, std::string *out) {
    char text[40];
    switch (a.dialect) {
    case DIALECT_CLASSIC:
        if (value > UINT32_MAX)
            return false;
        // The typed form is kept for the later requests. A walk that began at a symbol no longer
        // has the Offset form here, because ListWalkReply sets Segmented or Linear from the first
        // reply.
        if (a.form == WalkAddressing::Segmented)
            std::snprintf(text, sizeof text, "%x:%08x", unsigned(a.selector), unsigned(value));
        else if (a.form == WalkAddressing::Offset)
            std::snprintf(text, sizeof text, "%08x", unsigned(value));
        else
            std::snprintf(text, sizeof text, "%%%08x", unsigned(value));
        break;
    case DIALECT_UBOOT:
        if (value > UINT32_MAX)
            return false;
        std::snprintf(text, sizeof text, "%x", unsigned(value));
        break;
    default:
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        break;
    }
    *out = text;
    return true;
}

// An entry's address as the member lines show addresses.
std::string shown_address(const ListWalk &w, uint64_t at) {
    char text[40];
    if (w.addressing.dialect == DIALECT_CLASSIC)
        std::snprintf(text, sizeof text, "%04X:%08X", unsigned(w.addressing.selector),
                      unsigned(at));
    else if (w.plan.s->extras || at > UINT32_MAX)
        std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(at));
    else
        std::snprintf(text, sizeof text, "0000:%08X", unsigned(at));
    return text;
}

// Until a reply has told where a typed symbol lies, the word itself is the only name for the first
// entry.
std::string entry_place(const ListWalk &w) {
    return w.startKnown || w.index > 0 ? shown_address(w, w.entry) : w.typed;
}

void say(const LineSink &sink, const std::string &text) {
    sink.emit(sink.ctx, text.c_str(), LogFormat::AsIs);
}

// Compares record addresses, not names. ctx must be the plan's field vector, as ListWalkReply
// passes it.
bool field_shown(const MemberEntry *m, const void *ctx) {
    const auto *fields = static_cast<const std::vector<const MemberEntry *> *>(ctx);
    return std::find(fields->begin(), fields->end(), m) != fields->end();
}

// Sets up the read of the entry walk->index: the span the plan asks for, or from offset 0
// when the first entry is known only by the word typed.
bool prepare_read(ListWalk *w) {
    const DumpDialect d = w->addressing.dialect;
    // The word alone, ended by a carriage return, is sent for kdb to answer with its value. No
    // bytes are expected, so the length is 0.
    if (w->resolving) {
        w->request = w->typed + "\r";
        w->address = w->typed;
        w->length = 0;
        return true;
    }
    // No offset can be added to a word whose value is unknown, so this read begins at the entry's
    // offset 0 and runs to plan.hi. With lo 16 and hi 32 it takes 32 bytes, where later entries
    // take 16 from entry + 16.
    const bool typed = !w->startKnown && w->index == 0;
    w->readLo = typed ? 0 : w->plan.lo;
    if (typed)
        w->address = w->typed;
    else if (!address_word(w->addressing, w->entry + uint64_t(w->readLo), &w->address))
        return false;
    w->length = uint32_t(w->plan.hi - w->readLo);
    w->request = DumpRequest(d, w->address, w->length);
    return true;
}

// Where `next` stands among the entries so far: the walk's stops, or the next read.
WalkStep step_to(ListWalk *w, uint64_t next, const LineSink &sink) {
    const uint32_t entries = w->index + 1;
    // Tested before seen, which holds the start as well; otherwise a normal circular list would be
    // reported as a loop that misses its first entry.
    if (next == w->start) {
        say(sink, format("End of the list: back at the first entry after %u entries.\n", entries));
        return {};
    }
    // Tested before the count, so a list that closes exactly at the last entry asked for is
    // reported as a loop, not as cut short. The mapped value is the index of the entry first found
    // at that address.
    if (const auto it = w->seen.find(next); it != w->seen.end()) {
        say(sink, format("Stopped after %u entries: entry %u points to entry %u at %s again, a "
                         "loop that does not pass the first entry.\n",
                         entries, w->index, it->second, shown_address(*w, next).c_str()));
        return {};
    }
    if (entries >= w->plan.count) {
        say(sink, format("Stopped after %u entries, as many as asked for; the next entry is at "
                         "%s.\n",
                         entries, shown_address(*w, next).c_str()));
        return {};
    }
    w->seen.emplace(next, entries);
    w->index = entries;
    // prepare_read builds the address from index and entry, so both must be moved on before it is
    // called.
    w->entry = next;
    if (!prepare_read(w)) {
        say(sink, format("Entry %u at %s cannot be addressed in this dump dialect.\n", w->index,
                         shown_address(*w, next).c_str()));
        return {WalkNext::End, 0};
    }
    return {WalkNext::Read, 1};
}

// kdb's answer to a word that is no command: "init_task = 0xffffffff81824600 (init_task)".
bool resolved_value(const ListWalk &w, std::string_view text, uint64_t *value) {
    const std::string said = w.typed + " = 0x";
    // An occurrence without a usable number doesn't end the search; the next one is tried.
    for (size_t at = text.find(said); at != std::string_view::npos; at = text.find(said, at + 1)) {
        size_t i = at + said.size(), n = 0;
        uint64_t v = 0;
        for (; i < text.size() && n < 17; ++i, ++n) {
            const char c = text[i];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                break;
            v = v << 4 | uint64_t(d);
        }
        // Up to 17 digits are read just so that a number longer than 64 bits shows as n = 17 and
        // is refused. The value in the example above has 16 digits and passes.
        if (n >= 1 && n <= 16) {
            *value = v;
            return true;
        }
    }
    return false;
}

struct Decoded {
    DecodeResult result;
    DumpDecoded d;
};

// Used both for the real reply and for the completeness check, so the two judge a text by the same
// rules. The request must already be set by prepare_read, since its last character is dropped to
// give the command.
Decoded decode(const ListWalk &w, const char *text, size_t length, uint8_t *bytes,
               uint32_t capacity) {
    Decoded out{};
    const DumpDialect d = w.addressing.dialect;
    if (d == DIALECT_CLASSIC) {
        out.result = DecodeDumpReply(text, length, bytes, capacity, &out.d);
        return out;
    }
    std::string_view command(w.request);
    command.remove_suffix(1);
    out.result = DecodeDialectReply(d, text, length, command, w.address, w.length, bytes,
                                    std::min(capacity, DialectRules(d).maxBytes), &out.d);
    return out;
}

} // namespace

// The plan borrows its structure and field records from the tables, so it holds only until they
// are reset. On false, error has the text to show and the plan may be partly filled. The command
// word itself, w[0], is not checked.
bool ParseListWalk(const char *line, DumpDialect d, StructEntry *(*find)(const char *tag),
                   ListWalkPlan *plan, std::string *address, std::string *error) {
    *plan = ListWalkPlan{};
    const std::vector<std::string> w = words_of(line);
    if (w.size() < 3) {
        *error = kUsage;
        return false;
    }
    *address = w[1];
    // The first dot divides the word, so task.list.next means member list.next of tag task. An
    // empty part on either side is refused.
    const size_t dot = w[2].find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == w[2].size()) {
        *error = format("fl: %.100s is no TAG.MEMBER.\n", w[2].c_str());
        return false;
    }
    const std::string tag = w[2].substr(0, dot);
    plan->member = w[2].substr(dot + 1);
    const StructEntry *s = find(tag.c_str());
    if (!s) {
        *error = format("fl: unknown struct tag %.100s. Tags are case sensitive.\n", tag.c_str());
        return false;
    }
    if (s->size <= 0) {
        *error = format("fl: structure %.100s has no bytes to read.\n", s->name);
        return false;
    }
    plan->s = s;
    const std::vector<Placed> members = placed_members(s);
    const Placed *m = find_member(members, plan->member);
    // find_member also accepts next for a member listed as next[4]. Such an array can't be the
    // link, so it is stopped here, with its own message to set it apart from a name that doesn't
    // exist.
    if (!m || std::string_view(MemberName(m->m)).find('[') != std::string_view::npos) {
        *error = format("fl: %.100s has no member %.100s.\n", s->name, plan->member.c_str());
        if (m)
            *error = format("fl: %.100s.%.100s is neither a pointer to a %.100s nor a list head.\n",
                            tag.c_str(), plan->member.c_str(), s->name);
        return false;
    }
    if (!find_link(s, members, *m, tag, plan, error))
        return false;

    size_t next = 3;
    // Only the word right after TAG.MEMBER can be the count, and only if it is all digits;
    // otherwise it is read as field names with the words after it.
    if (next < w.size() && read_count(w[next], &plan->count)) {
        if (plan->count < 1 || plan->count > kListWalkMaxCount) {
            *error = format("fl: COUNT is %s; it must be 1 to %u entries.\n", w[next].c_str(),
                            kListWalkMaxCount);
            return false;
        }
        ++next;
    }
    // The span starts as the link pointer alone and grows around the fields, so the pointer is
    // read even when it isn't shown. A link of 8 bytes at offset 8 and a field of 4 bytes at 32
    // give lo 8 and hi 36.
    plan->lo = plan->linkOffset;
    plan->hi = plan->linkOffset + plan->linkSize;
    for (; next < w.size(); ++next) {
        std::string_view list(w[next]);
        while (!list.empty()) {
            const size_t comma = std::min(list.find(','), list.size());
            const std::string_view field = list.substr(0, comma);
            // The last field has no comma after it; the minimum keeps the removal within the text.
            // Doubled or trailing commas leave empty fields, which are skipped.
            list.remove_prefix(std::min(comma + 1, list.size()));
            if (field.empty())
                continue;
            bool any = false;
            for (const Placed &p : members) {
                if (!names(MemberName(p.m), field, true))
                    continue;
                any = true;
                // Overlapping words such as stats and stats.runs select the same member twice; it
                // is recorded once.
                if (std::find(plan->fields.begin(), plan->fields.end(), p.m) != plan->fields.end())
                    continue;
                plan->fields.push_back(p.m);
                plan->lo = std::min(plan->lo, p.offset);
                plan->hi = std::max(plan->hi, p.offset + std::max<int64_t>(p.size, 0));
            }
            if (!any) {
                *error = format("fl: %.100s has no member %.*s.\n", s->name,
                                int(std::min<size_t>(field.size(), 100)), field.data());
                return false;
            }
        }
    }
    // Without fields the whole structure is read and shown. The larger end is kept in case the
    // link lies beyond the recorded size.
    if (plan->fields.empty()) {
        plan->lo = 0;
        plan->hi = std::max<int64_t>(s->size, plan->hi);
    }
    const uint32_t most = d == DIALECT_CLASSIC ? DUMP_BYTES_SIZE : DialectRules(d).maxBytes;
    // The end of the span counts, not its length, because the first read from a symbol starts at
    // offset 0 and needs all hi bytes.
    if (plan->hi > int64_t(most)) {
        // The whole of a large structure is read as far as one read holds, and its pointer
        // must lie within that.
        if (!plan->fields.empty() || plan->linkOffset + plan->linkSize > int64_t(most)) {
            *error = format("fl: the %lld bytes each entry needs are more than one read holds "
                            "(%u); name fewer fields.\n",
                            static_cast<long long>(plan->hi - plan->lo), most);
            return false;
        }
        plan->hi = most;
    }
    return true;
}

bool BeginListWalk(const ListWalkPlan &plan, DumpDialect d, const std::string &typed,
                   ListWalk *walk, std::string *error) {
    *walk = ListWalk{};
    walk->plan = plan;
    walk->addressing.dialect = d;
    walk->typed = typed;
    uint64_t start = 0;
    walk->startKnown = read_address(typed, &walk->addressing, &start);
    // In the classic dialect only a plain word may fail to parse, since it can be a symbol for the
    // debugger to resolve. A bad number after % or in a colon address is an error at once.
    if (!walk->startKnown && d == DIALECT_CLASSIC &&
        walk->addressing.form != WalkAddressing::Offset) {
        *error = format("fl: %.100s is no address.\n", typed.c_str());
        return false;
    }
    walk->start = walk->entry = start;
    walk->resolving = !walk->startKnown && d == DIALECT_KDB;
    // Holds the typed start. When that is unknown, ListWalkReply clears this entry and files the
    // real address before any step is taken.
    walk->seen.emplace(start, 0);
    if (!prepare_read(walk)) {
        *error = format("fl: %.100s cannot be addressed in this dump dialect.\n", typed.c_str());
        return false;
    }
    return true;
}

// Handles one reply: resolves the word or decodes the bytes, learns the start address if it was
// still unknown, prints the entry, then follows its pointer through step_to. A Read result means
// that w->request already holds the next request; after End no further read is prepared.
WalkStep ListWalkReply(ListWalk *w, const char *text, size_t length, uint8_t *bytes,
                       uint32_t capacity, const LineSink &sink) {
    if (!text)
        length = 0;
    if (w->resolving) {
        uint64_t value = 0;
        if (!resolved_value(*w, std::string_view(text ? text : "", length), &value)) {
            // The heading is printed here only on failure. After a successful resolve the index is
            // still 0, so the reply with the first bytes prints it.
            say(sink, format("List of %s through %s from %s:\n", w->plan.s->name,
                             w->plan.member.c_str(), w->typed.c_str()));
            say(sink, "Entry 0 at " + w->typed + ": " + kAddressing1);
            return {WalkNext::End, 0};
        }
        w->resolving = false;
        w->startKnown = true;
        w->start = w->entry = value;
        w->seen.clear();
        w->seen.emplace(value, 0);
        // The result needs no check: resolving is set only for kdb, and address_word can express
        // any 64-bit value in that dialect.
        prepare_read(w);
        return {WalkNext::Read, 1};
    }
    if (w->index == 0)
        say(sink, format("List of %s through %s from %s:\n", w->plan.s->name,
                         w->plan.member.c_str(), w->typed.c_str()));
    const Decoded got = decode(*w, text, length, bytes, capacity);
    if (got.result == DecodeResult::AddressError || got.d.count == 0) {
        say(sink, format("Entry %u at %s: %s", w->index, entry_place(*w).c_str(), kAddressing1));
        return {WalkNext::End, 0};
    }
    // An entry is shown only when its whole span has arrived. This also guarantees that the
    // pointer bytes taken further down were really read.
    if (got.d.count < w->length) {
        say(sink, format("Entry %u at %s: %s", w->index, entry_place(*w).c_str(), kAddressing2));
        return {WalkNext::End, 0};
    }
    const bool classic = w->addressing.dialect == DIALECT_CLASSIC;
    if (!w->startKnown) {
        // The first read was of the word typed, from offset 0: its rows say where it lies.
        w->start = w->entry = classic ? got.d.base : got.d.address;
        // Later requests are built from the address the rows showed, so the form must follow them:
        // a segment gives selector:offset, none gives a linear address.
        if (classic && got.d.segment) {
            w->addressing.form = WalkAddressing::Segmented;
            w->addressing.selector = got.d.segment;
        } else if (classic) {
            w->addressing.form = WalkAddressing::Linear;
        }
        w->startKnown = true;
        // The entry filed by BeginListWalk did not stand for the real address. It is replaced so
        // that step_to can recognise a return to the first entry.
        w->seen.clear();
        w->seen.emplace(w->start, 0);
    }
    if (classic && w->addressing.form != WalkAddressing::Segmented)
        w->addressing.selector = got.d.segment; // the selector the rows are shown with
    say(sink, format("Entry %u at %s:\n", w->index, shown_address(*w, w->entry).c_str()));
    const uint32_t room =
        classic ? capacity : std::min(capacity, DialectRules(w->addressing.dialect).maxBytes);
    DumpView view{bytes, got.d.count, room, w->addressing.selector, uint32_t(w->entry)};
    view.flat = !classic;
    view.address = w->entry;
    view.strict = !classic;
    // bytes[0] belongs to this offset of the structure, not to its beginning, whenever the span
    // starts at a later field.
    view.first = w->readLo;
    if (!w->plan.fields.empty()) {
        view.shown = field_shown;
        view.shownCtx = &w->plan.fields;
    }
    const bool listing = w->plan.s->members.head &&
                         static_cast<const MemberEntry *>(w->plan.s->members.head)->nameText;
    const uint32_t shown = listing ? FormatListingMembers(w->plan.s, view, sink)
                                   : FormatParsedMembers(w->plan.s, view, sink);
    // If the formatter shows nothing, the walk ends here with result 0 and the pointer is not
    // followed.
    if (!shown)
        return {WalkNext::End, 0};
    const int64_t at = w->plan.linkOffset - w->readLo;
    uint64_t pointer = 0;
    // The pointer is stored lowest byte first, so it is built from its last byte down: 00 46 82 81
    // becomes 0x81824600. The index is relative to readLo, so a link at offset 24 in a read from
    // 16 starts at bytes[8].
    for (int i = w->plan.linkSize - 1; i >= 0; --i)
        pointer = pointer << 8 | bytes[size_t(at + i)];
    // Tested before the head offset is taken off, as a null pointer would otherwise become a huge
    // address.
    if (pointer == 0) {
        say(sink, format("End of the list: a null pointer after %u entries.\n", w->index + 1));
        return {};
    }
    uint64_t next = pointer - uint64_t(w->plan.headOffset);
    // Keeps the subtraction within 32 bits: pointer 0x10 less head offset 0x18 gives 0xfffffff8,
    // not a 64-bit value that no 32-bit dialect could address.
    if (w->plan.linkSize == 4)
        next &= 0xffffffffu;
    return step_to(w, next, sink);
}

bool ListWalkReplyComplete(const ListWalk &w, const char *text, size_t length) {
    if (!text || length == 0)
        return false;
    const std::string_view all(text, length);
    const size_t lastFeed = all.rfind('\n');
    // The prompt has begun after the last whole line.
    if (lastFeed == std::string_view::npos || lastFeed + 1 == all.size())
        return false;
    const size_t whole = lastFeed + 1;
    if (w.resolving) {
        uint64_t value = 0;
        // Only whole lines are searched, so an address that has arrived with just some of its
        // digits is not taken for the value.
        return resolved_value(w, all.substr(0, whole), &value);
    }
    // Whole in its complete lines, and so as the walk will read it (the classic reply's rows
    // are read to the first line that yields no byte, which the text after them may change).
    std::vector<uint8_t> scratch(w.length + 64);
    for (const size_t upto : {whole, length}) {
        const Decoded got = decode(w, text, upto, scratch.data(), uint32_t(scratch.size()));
        if (got.result != DecodeResult::Ok || got.d.count < w.length)
            return false;
    }
    return true;
}

// Called after ListWalkReply has moved on, so the index equals the number of entries already
// printed and the place is that of the entry not yet read. A Break just after a symbol was
// resolved reports 0 entries.
void ListWalkBreak(const ListWalk &w, const LineSink &sink) {
    say(sink, format("Stopped by Break after %u entries; the next entry is at %s.\n", w.index,
                     entry_place(w).c_str()));
}

void ListWalkNoAnswer(const ListWalk &w, const LineSink &sink) {
    say(sink, format("Entry %u at %s: no answer from the debugger within 10 seconds.\n", w.index,
                     entry_place(w).c_str()));
}

// The engine's walk: one at a time, as the client stays disabled until it ends.
static ListWalk g_walk;

// The capture calls back with the text alone, so the walk it belongs to has to be found in g_walk.
static bool walk_complete(const char *text, size_t length) {
    return ListWalkReplyComplete(g_walk, text, length);
}

DumpStart StartListWalk(const char *line) {
    // The dialect is taken once and kept in the walk's addressing, which the later requests and
    // decoding use.
    const DumpDialect d = CurrentDumpDialect();
    ListWalkPlan plan;
    std::string address, error;
    if (!ParseListWalk(line, d, FindListedStruct, &plan, &address, &error) ||
        !BeginListWalk(plan, d, address, &g_walk, &error)) {
        ShowLine(error.c_str(), LogFormat::AsIs);
        return DumpStart::Failed;
    }
    // A Break pressed before the walk (while an fm ran) is not meant for it.
    g_link.breakRequest.reset();
    return StartListCapture(d, g_walk.request, walk_complete) ? DumpStart::Started
                                                              : DumpStart::Failed;
}

RequestAnswer ContinueListWalk() {
    if (!g_link.captureText || !g_link.dumpBytes)
        return AnswerNow(0);
    const uint32_t fill = g_link.captureFill.load();
    const LineSink sink = EngineLineSink();
    const WalkStep step =
        ListWalkReply(&g_walk, g_link.captureText, fill, g_link.dumpBytes, DUMP_BYTES_SIZE, sink);
    // A Break counts only when another read would follow; a walk that has just ended by itself has
    // already printed its own closing line. The answer after a Break is 1.
    if (step.next == WalkNext::Read && g_link.breakRequest.posted()) {
        g_link.breakRequest.reset();
        ListWalkBreak(g_walk, sink);
        LogFlushIfPending();
        return AnswerNow(1);
    }
    if (step.next == WalkNext::End) {
        LogFlushIfPending();
        return AnswerNow(step.result);
    }
    // The answer is held back while the next read runs. If that read can't be started, the command
    // is answered with 0 at once.
    return StartListCapture(g_walk.addressing.dialect, g_walk.request, walk_complete)
               ? AnswerLater()
               : AnswerNow(0);
}

void EndListWalkUnanswered() {
    ListWalkNoAnswer(g_walk, EngineLineSink());
    LogFlushIfPending();
}
