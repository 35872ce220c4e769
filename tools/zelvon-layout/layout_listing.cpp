// The listing writer: layout tables with true offsets and lengths, and the extra fields that
// the listing reader does not look at.
#include "tools/zelvon-layout/layout_listing.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

// Turns structure layouts into text tables, one per tag, and works out which further tables a
// request needs. AppendLayoutTable checks the tag, type and size, writes a heading, then hands the
// fields to a TableWriter that walks nested aggregates depth first and appends one row per member.
// SelectTags runs first when element types should be listed too: it follows arrays of aggregates,
// whose members the table itself does not spell out. Both walks share the same nesting limit and
// keep a stack of open types, so a type that contains itself ends the descent. Rows refused by a
// limit are counted in ListingStats.
constexpr std::string_view kHeaderWord = "Aggregate";

// Printable, no blank, no bar: what a reader that splits at blanks and stops at "|" keeps.
bool IsWordChar(char c) {
    // Bytes outside ASCII fail on either signedness of char: negative values fail the first test,
    // values from 0x80 up the second.
    return c > ' ' && c < 0x7F && c != '|';
}

std::string Sanitized(std::string_view name) {
    std::string s(name);
    for (char &c : s)
        if (!IsWordChar(c))
            c = '?';
    return s;
}

// A reader takes any line holding the header word for a header; none of ours may but those.
void DisarmHeaderWord(std::string *s) {
    // Only the capital is lowered, so the line keeps its length and columns: "myAggregate" becomes
    // "myaggregate". The changed spot no longer matches, so searching again from the same position
    // still moves on.
    for (size_t at = s->find(kHeaderWord); at != std::string::npos; at = s->find(kHeaderWord, at))
        (*s)[at] = 'a';
}

// The last whole components of `name` that fit, behind "..".
std::string Shortened(const std::string &name) {
    // Leading components are dropped one at a time, so the longest suffix that fits wins: "a.b.c"
    // is tried as "..b.c", then as "..c".
    for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
        if (2 + name.size() - (dot + 1) <= kListingNameMax)
            return ".." + name.substr(dot + 1);
    }
    // Reached when there is no dot or even the last component is too long; here the front of the
    // name is kept instead.
    return name.substr(0, kListingNameMax);
}

const char *KindWord(TypeKind k) {
    switch (k) {
    case TypeKind::Int: return "int";
    case TypeKind::Bool: return "bool";
    case TypeKind::Char: return "char";
    case TypeKind::Enum: return "enum";
    case TypeKind::Float: return "float";
    case TypeKind::Pointer: return "ptr";
    case TypeKind::Struct: return "struct";
    case TypeKind::Union: return "union";
    case TypeKind::Array:
    case TypeKind::Other: break;
    }
    return "other";
}

bool IsAggregate(const LayoutType *t) {
    return t && (t->kind == TypeKind::Struct || t->kind == TypeKind::Union);
}

bool IsScalar(TypeKind k) {
    return k == TypeKind::Int || k == TypeKind::Bool || k == TypeKind::Char || k == TypeKind::Enum;
}

// The byte window that holds a bit-field of `width` bits starting at absolute bit `bit`, in a
// structure of `total` bytes, and the field's shift inside it.
struct BitWindow {
    uint64_t offset, length;
    uint32_t shift;
};

// Prefers the aligned unit of the declared type, then the smallest power-of-two window from the
// field's first byte, then the exact bytes touched. With unit 4 and total 8, bit 37 of width 5
// gives offset 4, length 4, shift 5. Bit 30 of width 4 straddles two units, so it gives offset 3,
// length 2, shift 6.
BitWindow WindowFor(uint64_t bit, uint32_t width, uint64_t unit, uint64_t total) {
    const uint64_t first = bit / 8, last = (bit + width - 1) / 8;
    auto fits = [&](uint64_t start, uint64_t n) {
        // The window must also end inside the structure, so a reader loading it never runs past
        // the last byte.
        return start * 8 <= bit && bit + width <= (start + n) * 8 && start + n <= total;
    };
    if (unit == 1 || unit == 2 || unit == 4 || unit == 8) {
        const uint64_t start = bit / (unit * 8) * unit;
        if (fits(start, unit))
            return {start, unit, uint32_t(bit - start * 8)};
    }
    for (uint64_t n : {1u, 2u, 4u, 8u})
        if (fits(first, n))
            return {first, n, uint32_t(bit - first * 8)};
    // The length here can be one that no single load has, such as 3 bytes at the end of a
    // structure.
    return {first, last - first + 1, uint32_t(bit - first * 8)};
}

// One writer serves one table: written_ counts that table's rows only, while the stats add up over
// all tables sharing them.
class TableWriter {
  public:
    TableWriter(const LayoutType &top, std::string *out, ListingStats *stats)
        : top_(top), out_(out), stats_(stats) {}

    // Writes a row for each field of `agg`, then recurses into aggregates held by value. `base` is
    // the byte offset of `agg` in the top structure and `prefix` the dotted path its members
    // carry.
    void Members(const LayoutType &agg, const std::string &prefix, uint64_t base) {
        stack_.push_back(&agg);
        size_t anonymous = 0;
        // Counted beforehand because the first anonymous member must already know whether it needs
        // a number.
        for (const LayoutField &f : agg.fields)
            anonymous += f.name.empty() && !f.isBase && IsAggregate(f.type);
        size_t anonNumber = 0;
        for (const LayoutField &f : agg.fields) {
            const LayoutType *t = f.type;
            if (!t)
                continue;
            // Past the limit nothing more is spelt out; a malformed input whose aggregates
            // nest many times over would otherwise take ages to walk.
            if (written_ >= kMembersPerTableMax || f.offset > kListingNumberMax ||
                base + f.offset > kListingNumberMax) {
                // Once the row limit is hit, the rest of this aggregate counts as one left-out
                // member; an offset out of range skips just that field.
                ++stats_->membersLeftOut;
                if (written_ >= kMembersPerTableMax)
                    break;
                continue;
            }
            const bool unnamed = f.name.empty() && !f.isBase;
            if (unnamed && !IsAggregate(t))
                continue; // an unnamed bit-field or padding: nothing to show
            std::string own;
            if (f.isBase) {
                own = "<base:" + (t->name.empty() ? std::string("?") : Sanitized(t->name)) + ">";
            } else if (unnamed) {
                own = t->kind == TypeKind::Union ? "<union" : "<struct";
                // Structs and unions share one counter, so a pair may read "<struct#1>" and
                // "<union#2>"; a lone one stays "<union>".
                if (anonymous > 1)
                    own += "#" + std::to_string(++anonNumber);
                own += ">";
            } else {
                own = Sanitized(f.name);
            }
            // Dimensions follow the name in order, as in "m[2][3]", with "[]" for one without a
            // bound.
            if (t->kind == TypeKind::Array)
                for (int64_t d : t->dims)
                    own += d == LayoutType::kNoBound ? std::string("[]")
                                                     : "[" + std::to_string(d) + "]";
            const std::string name = prefix.empty() ? own : prefix + "." + own;
            const uint64_t at = base + f.offset;
            if (f.isBitField)
                BitField(f, name, base);
            else
                Line(name, at, t->size, *t);
            // Anonymous members and bases lend their members the enclosing names, as C does.
            const std::string inner = unnamed || f.isBase ? prefix : name;
            // Arrays are not entered; their rows name the element's tag instead. A type already on
            // the stack is not entered again, which would recurse without end.
            if (f.isBitField || !IsAggregate(t) ||
                std::find(stack_.begin(), stack_.end(), t) != stack_.end())
                continue;
            if (stack_.size() < kNestingMax)
                Members(*t, inner, at);
            else
                stats_->membersLeftOut += !t->fields.empty();
        }
        stack_.pop_back();
    }

  private:
    void BitField(const LayoutField &f, const std::string &name, uint64_t base) {
        if (f.bitWidth == 0 || f.bitWidth > 64 || f.bitOffset > kListingNumberMax * 8) {
            ++stats_->membersLeftOut;
            return;
        }
        // f.bitOffset counts from the start of the enclosing aggregate, so `base` is added here
        // and not the field's own offset.
        const uint64_t bit = base * 8 + f.bitOffset;
        const LayoutType &t = *f.type;
        // The bit position is absolute within the table, so the bound is the size of the top
        // structure, not of the nested one.
        const BitWindow w = WindowFor(bit, f.bitWidth, t.size, top_.size);
        char bits[48];
        std::snprintf(bits, sizeof bits, "bits=%" PRIu32 ":%" PRIu32, w.shift, f.bitWidth);
        Line(name, w.offset, w.length, t, bits);
    }

    void Line(const std::string &rawName, uint64_t offset, uint64_t length, const LayoutType &t,
              const char *bits = nullptr) {
        // Checked again here because a bit-field's window has its own offset, and lengths are not
        // tested before this point.
        if (written_ >= kMembersPerTableMax || offset > kListingNumberMax ||
            length > kListingNumberMax) {
            ++stats_->membersLeftOut;
            return;
        }
        ++written_;
        std::string name = rawName;
        if (name.size() > kListingNameMax) {
            name = Shortened(name);
            ++stats_->shortenedNames;
        }
        // An array is described by its element, so an array of pointers says "kind=ptr". Without a
        // known element the array itself is used, giving "kind=other" and elem=0.
        const LayoutType &e = t.kind == TypeKind::Array && t.element ? *t.element : t;
        std::string extras = "kind=";
        extras += KindWord(e.kind);
        if (e.isSigned && IsScalar(e.kind))
            extras += " signed";
        if (IsAggregate(&e) && IsListableTag(e.name))
            extras += " tag=" + e.name;
        else if (e.kind == TypeKind::Pointer && IsListableTag(e.pointee))
            extras += " tag=" + e.pointee;
        if (t.kind == TypeKind::Array) {
            // The count is the product of all dimensions, 12 for [4][3]. A missing bound or an
            // overflow makes it 0, and it stays 0 through later dimensions.
            uint64_t count = 1;
            for (int64_t d : t.dims)
                if (d == LayoutType::kNoBound || __builtin_mul_overflow(count, uint64_t(d), &count))
                    count = 0;
            extras += " elem=" + std::to_string(t.element ? e.size : 0);
            extras += " count=" + std::to_string(count);
        }
        if (bits)
            extras += std::string(" ") + bits;
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%" PRIx64, offset);
        char head[64];
        std::snprintf(head, sizeof head, "| %10" PRIu64 " | %10" PRIu64 " | %12s | ", offset,
                      length, hex);
        std::string line = head;
        line += name;
        // The subtraction is unsigned and relies on the shortening above; a longer name would wrap
        // it to a huge padding.
        line.append(kListingNameMax - name.size(), ' ');
        line += " | ";
        line += extras;
        // Done on the finished line, so that names and tags are both covered.
        DisarmHeaderWord(&line);
        *out_ += line;
        *out_ += '\n';
        ++stats_->members;
    }

    const LayoutType &top_;
    std::string *out_;
    ListingStats *stats_;
    std::vector<const LayoutType *> stack_;
    size_t written_ = 0;
};

// Adds the tags of array elements found in `agg` and in aggregates nested by value, under the same
// stack and depth rules as TableWriter::Members. Element types are not entered here; SelectTags
// does that when it takes up their tags.
void CollectFrom(const LayoutType &agg, std::vector<const LayoutType *> *stack,
                 std::set<std::string> *tags) {
    stack->push_back(&agg);
    for (const LayoutField &f : agg.fields) {
        const LayoutType *t = f.type;
        if (!t)
            continue;
        if (t->kind == TypeKind::Array && IsAggregate(t->element) &&
            IsListableTag(t->element->name))
            tags->insert(t->element->name);
        if (IsAggregate(t) && !f.isBitField && stack->size() < kNestingMax &&
            std::find(stack->begin(), stack->end(), t) == stack->end())
            CollectFrom(*t, stack, tags);
    }
    stack->pop_back();
}

} // namespace

bool IsListableTag(std::string_view tag) {
    return !tag.empty() && tag.size() <= kListingNameMax &&
           std::all_of(tag.begin(), tag.end(), IsWordChar);
}

void AppendListingPreamble(std::string *out) {
    *out += "Structure layouts from DWARF debug information, written by zelvon-layout "
            "(extra fields 1).\n";
}

// Returns false before anything is written, so a refused type leaves `out` and `stats` untouched.
bool AppendLayoutTable(std::string_view tag, const LayoutType &type, std::string *out,
                       ListingStats *stats) {
    if (!IsListableTag(tag) || !IsAggregate(&type) || type.size > kListingNumberMax)
        return false;
    char head[160];
    // The precision is needed because a string_view need not end in a null. The buffer must have
    // room for the longest listable tag, or the newline would be cut off.
    std::snprintf(head, sizeof head, "\nAggregate %s layout, structure %.*s of size %" PRIu64 "\n",
                  type.kind == TypeKind::Union ? "union" : "struct", int(tag.size()), tag.data(),
                  type.size);
    *out += head;
    std::string title = "| Offset     | Length     |   Hex offset | Member";
    // 43 is the width of everything before the name in a row, so this pads the heading to where a
    // row's name column ends.
    title.append(43 + kListingNameMax - title.size(), ' ');
    title += " | Extra fields\n";
    *out += title;
    TableWriter(type, out, stats).Members(type, "", 0);
    ++stats->tables;
    return true;
}

void CollectElementTags(const LayoutType &type, std::set<std::string> *tags) {
    std::vector<const LayoutType *> stack;
    if (IsAggregate(&type))
        CollectFrom(type, &stack, tags);
}

// Returns the requested tags that `find` knows plus the element tags they lead to, in ascending
// order without duplicates. Requested tags not found go to `unknown`; element tags not found are
// dropped silently.
std::vector<std::string>
SelectTags(const std::vector<std::string> &requested,
           const std::function<const LayoutType *(const std::string &)> &find,
           std::vector<std::string> *unknown) {
    std::set<std::string> chosen;
    std::vector<std::string> work;
    for (const std::string &tag : requested) {
        if (!find(tag)) {
            unknown->push_back(tag);
        } else if (chosen.insert(tag).second) {
            work.push_back(tag);
        }
    }
    // A tag enters `work` only when first inserted in `chosen`, so cycles end: if A holds an array
    // of B and B points back through an array of A's wrapper, each is still handled once.
    while (!work.empty()) {
        const std::string tag = work.back();
        work.pop_back();
        std::set<std::string> needed;
        CollectElementTags(*find(tag), &needed);
        for (const std::string &n : needed)
            if (find(n) && chosen.insert(n).second)
                work.push_back(n);
    }
    return {chosen.begin(), chosen.end()};
}
