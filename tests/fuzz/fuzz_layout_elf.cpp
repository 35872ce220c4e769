// Fuzz target: zelvon-layout's reading of ELF and DWARF bytes, and the listing it writes from
// whatever it could read. Bad bytes must give a message, never a crash or a hang, and every
// listing must read back under the listing reader's rules with nothing lost or left open.
#include "tests/fuzz/fuzz_support.h"
#include "tests/layout/listing_check.h"
#include "tools/zelvon-layout/dwarf_layouts.h"
#include "tools/zelvon-layout/layout_listing.h"

using namespace layoutcheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string error;
    const std::string_view image(reinterpret_cast<const char *>(data), size);
    std::unique_ptr<DwarfLayouts> layouts = DwarfLayouts::OpenImage(image, &error);
    if (!layouts) {
        FUZZ_CHECK(!error.empty(), "a file refused without a message");
        return 0;
    }
    std::string out;
    AppendListingPreamble(&out);
    ListingStats stats;
    size_t written = 0;
    for (const std::string &tag : layouts->Tags()) {
        FUZZ_CHECK(IsListableTag(tag), "an index tag no table can have: " + Shown(tag));
        if (const LayoutType *t = layouts->Find(tag))
            written += AppendLayoutTable(tag, *t, &out, &stats);
    }
    const ReadResult read = ReadListingText(out);
    FUZZ_CHECK(read.problems.empty(), read.problems.front());
    FUZZ_CHECK(read.structs.size() == written, "tables written " + std::to_string(written) +
                                                   ", read " + std::to_string(read.structs.size()));
    for (const ReadStruct &s : read.structs) {
        FUZZ_CHECK(s.members.size() <= kMembersPerTableMax, "a table past the limit");
        for (const ReadMember &m : s.members) {
            Extras e;
            std::string why;
            FUZZ_CHECK(ParseExtras(m.extras, &e, &why), why + " in " + Shown(m.extras));
        }
    }
    return 0;
}
