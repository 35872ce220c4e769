// Fuzz target: the built-in C declaration parser on any text, with either integer size. Every
// input must end in a completed parse or one of the parser's own aborts (a processor fault
// caught by the guard would be a bug), leave tables whose buckets, index and member lists
// agree, and lay out and format every structure it filed without reading past a buffer.
//
// Input: a byte whose low bit chooses the integer size (2 or 4), then the text.
#include "core/app_state.h"
#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/dump_format.h"
#include "structs/layout_model.h"
#include "structs/layout_view.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxText = 64 * 1024;
constexpr uint32_t kBytes = 32000;

// CheckTable's caller compares these with strcmp, so the whole text must match. "Syntax error" and
// "Syntax error." are two different entries, and the first one needs its trailing space.
const char *const kAborts[] = {"compiler error ",        "Syntax error", "Syntax error.",
                               "unexpected end of file", "hFindStruct",  "bad ord in hinsert"};

// Recounts every bucket by walking it and compares the result with the stored count, tail and back
// links. Lookups are compared with each other, not with the entry at hand, so two entries of one
// name pass as long as both searches return the same one.
FUZZ_UNTRACED void CheckTable(const LayoutTable &t, int32_t ord, const char *which) {
    for (uint32_t b = 0; b < HASH_BUCKETS; ++b) {
        uint32_t n = 0;
        // Starts null, so the head must have no back link. After the walk it holds the last node,
        // or null for an empty bucket, which is what the tail must equal.
        const LayoutNode *prev = nullptr;
        for (const LayoutNode *e = t.buckets[b].head; e; prev = e, e = e->next, ++n) {
            FUZZ_CHECK(e->ord == ord, std::string(which) + ": an entry of another kind");
            FUZZ_CHECK(e->prev == prev, std::string(which) + ": a broken back link");
            const char *name = EntryName(e);
            FUZZ_CHECK(hHash(name) == b, std::string(which) + " entry \"" + Shown(name) +
                                             "\" is in bucket " + std::to_string(b));
            FUZZ_CHECK(std::strlen(name) <= MAX_WORD_LENGTH, "a name longer than a word");
            const LayoutNode *found = hFindInBucket(t, name);
            const LayoutNode *indexed = nullptr;
            if (ord == ORD_SYMBOL)
                indexed = hFindSymbol(name);
            else if (ord == ORD_TYPE)
                indexed = hFindType(name);
            else
                indexed = hFindStruct(name);
            FUZZ_CHECK(found == indexed, std::string(which) + " lookup of \"" + Shown(name) +
                                             "\" differs from the bucket walk");
        }
        FUZZ_CHECK(t.buckets[b].count == n, std::string(which) + ": a bucket miscounts");
        FUZZ_CHECK(t.buckets[b].tail == prev, std::string(which) + ": a bucket's tail is stale");
    }
}

void Ignore(void *, const char *text, LogFormat) {
    // An address, a name of at most 127 characters and a value text of at most 399.
    const size_t n = std::strlen(text);
    // With a word of 127 and a value of 399 characters the bound is 18 + 127 + 1 + 399 + 1 = 546.
    FUZZ_CHECK(n <= 8 + 1 + 8 + 1 + MAX_WORD_LENGTH + 1 + VALUE_TEXT_MAX + 1,
               "a line of " + std::to_string(n));
    // The length test comes first so that an empty line does not read the byte before the text.
    FUZZ_CHECK(n > 0 && text[n - 1] == '\n', "a line without its line feed: " + Shown(text));
}

FUZZ_UNTRACED void CheckStructures(const uint8_t *bytes, uint32_t decoded) {
    const LineSink sink{Ignore, Ignore, nullptr};
    for (const EntryList &bucket : g_structTable.buckets)
        for (const LayoutNode *e = bucket.head; e; e = e->next) {
            // The cast relies on CheckTable having checked every entry of this table for
            // ORD_STRUCT first.
            const auto *s = static_cast<const StructEntry *>(e);
            uint32_t n = 0;
            for (const LayoutNode *m = s->members.head; m; m = m->next, ++n) {
                // The members are filed under the common node type, so the kind is checked below
                // before any field of the cast pointer is read.
                const auto *member = static_cast<const MemberEntry *>(m);
                FUZZ_CHECK(m->ord == ORD_MEMBER, "a member of another kind");
                FUZZ_CHECK(!member->nameText, "a parsed member with a listing name");
                FUZZ_CHECK(member->elementSize != -1, "a member of undetermined size");
            }
            FUZZ_CHECK(s->members.count == n, "a member list miscounts");
            FormatLayoutView(s, false, sink);
            FormatLayoutView(s, true, sink);
            // Only the first decoded bytes count as received, while the capacity is the whole
            // buffer. Both formatters get the same view.
            const DumpView v{bytes, decoded, kBytes, 0x30, 0x1000};
            FormatParsedMembers(s, v, sink);
            FormatListingMembers(s, v, sink);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Built on the first input and kept for the life of the process. Later inputs only read it.
    static std::vector<uint8_t> *bytes = [] {
        SetParserDiagnostics(nullptr);
        auto *b = new std::vector<uint8_t>(kBytes);
        for (uint32_t i = 0; i < kBytes; ++i)
            (*b)[i] = uint8_t(i * 7 + 1);
        // The pattern makes neighbouring bytes differ: index 0 holds 1, index 1 holds 8, and index
        // 73 holds 512 cut to 0.
        return b;
    }();
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const std::string text(in.take(kMaxText));
    // Set before the parse, since the parse and the checks after it must see one integer size. An
    // odd first byte gives 2, an even one 4.
    g_profile.integerSize = (flags & 1) ? 2 : 4;

    hLoadKeywords();
    const int result = ParseHeaderText(text);
    FUZZ_CHECK(result == 0 || result == 1, "result " + std::to_string(result));
    const char *abort = LastLayoutAbort();
    if (result == 1) {
        FUZZ_CHECK(!abort, "a completed parse with an abort text");
        // Counting starts at 1, so "a\nb\n" must leave the counter at 3. An aborted parse is not
        // held to this, as it may stop on any line.
        const int32_t lines = 1 + int32_t(std::count(text.begin(), text.end(), '\n'));
        FUZZ_CHECK(g_lineCounter == lines, "the line counter reads " +
                                               std::to_string(g_lineCounter.load()) + " after " +
                                               std::to_string(lines) + " lines");
    } else {
        FUZZ_CHECK(abort != nullptr, "the parse failed without an abort: a fault was caught");
        bool known = false;
        for (const char *a : kAborts)
            known = known || std::strcmp(a, abort) == 0;
        FUZZ_CHECK(known, std::string("unknown abort text ") + abort);
    }
    // Holds after an abort as well as after a completed parse: input text must not cost the tables
    // their built-in entries.
    FUZZ_CHECK(hFindSymbol("struct") && hFindType("int"), "the keywords are gone");
    CheckTable(g_symbolTable, ORD_SYMBOL, "symbol");
    CheckTable(g_typeTable, ORD_TYPE, "type");
    CheckTable(g_structTable, ORD_STRUCT, "structure");
    // Bit 0 already chose the integer size, so the other seven bits give the decoded count: 0x0B
    // gives 5, and the largest is 127.
    CheckStructures(bytes->data(), (flags >> 1) % (kBytes + 1));
    // Comes last because the checks above walk the global tables, and the next input must not
    // start with this one's structures.
    hReset();
    return 0;
}
