// Fuzz target: the compiler listing reader on any text. It never fails; every structure it
// files has a tag and member names of at most 63 characters without trailing blanks, members
// of positive length, and nothing else enters the tables. Every structure is then laid out
// and formatted from a buffer that ends exactly at its last byte.
//
// Input: two bytes of decoded byte count, then the listing text.
#include "structs/dump_format.h"
#include "structs/layout_model.h"
#include "structs/layout_view.h"
#include "structs/listing_reader.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kMaxText = 64 * 1024;
constexpr uint32_t kBytes = 32000;

FUZZ_UNTRACED bool Trimmed(const char *name) {
    const size_t n = std::strlen(name);
    return n == 0 || !std::strchr(" \t\r\n", name[n - 1]);
}

void CheckLine(void *, const char *text, LogFormat) {
    // An address (16 digits for a listing with extra fields), a name of at most 63
    // characters, and a value text of at most 399.
    FUZZ_CHECK(std::strlen(text) <= 17 + 63 + 1 + 399 + 1 || std::strncmp(text, "Struct", 6) == 0,
               "a line of " + std::to_string(std::strlen(text)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint32_t decoded = in.u16() % (kBytes + 1);
    const std::string text(in.take(kMaxText));
    hReset();
    FUZZ_CHECK(ReadListingText(text) == 1, "the reader failed");
    for (const LayoutTable *t : {&g_symbolTable, &g_typeTable})
        for (const EntryList &b : t->buckets)
            FUZZ_CHECK(b.count == 0, "the listing reader filed a symbol or a type");
    // Exactly the capacity, so any read past it is caught by the sanitizer.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[kBytes]);
    for (uint32_t i = 0; i < kBytes; ++i)
        bytes[i] = uint8_t(i);
    const LineSink sink{CheckLine, CheckLine, nullptr};
    for (const EntryList &bucket : g_structTable.buckets)
        for (const LayoutNode *e = bucket.head; e; e = e->next) {
            const auto *s = static_cast<const StructEntry *>(e);
            FUZZ_CHECK(std::strlen(s->name) <= LAYOUT_NAME_MAX && s->name[0],
                       "tag \"" + Shown(s->name) + "\"");
            FUZZ_CHECK(hFindStruct(s->name) == s, "a second structure of one tag");
            for (const LayoutNode *m = s->members.head; m; m = m->next) {
                const auto *member = static_cast<const MemberEntry *>(m);
                FUZZ_CHECK(member->nameText && !member->symbol && member->count == 0,
                           "a listing member with parsed fields");
                FUZZ_CHECK(std::strlen(member->nameText) <= LAYOUT_NAME_MAX &&
                               Trimmed(member->nameText),
                           "member name \"" + Shown(member->nameText) + "\"");
                FUZZ_CHECK(member->elementSize > 0,
                           "a member of length " + std::to_string(member->elementSize));
            }
            FormatLayoutView(s, true, sink);
            const DumpView v{bytes.get(), decoded, kBytes, 0, 0xfffffff0u};
            FormatListingMembers(s, v, sink);
            FormatParsedMembers(s, v, sink);
        }
    hReset();
    return 0;
}
