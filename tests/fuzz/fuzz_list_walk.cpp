// Fuzz target: the list walk's handling of the debugger's replies. A walk of the simulator's
// jobs (a listing with 8-byte pointers, or the C parser's 32-bit layout; through the embedded
// head or the chain pointer; with fields or without) in any dump dialect is fed replies of
// any bytes, one per read. It must never read past its byte buffer, every line it prints
// ends in a line feed and fits a line, a pointer's value lies inside its line, the walk ends
// within COUNT reads and never shows one entry twice, every read it asks for is a request
// for the entry's address, and a reply the pipe's early end takes as whole always shows the
// entry.
//
// Input: a byte of flags (dialect, layout, member, fields), a byte of COUNT, then replies,
// each a 16-bit length and its bytes.
#include "core/link_state.h"
#include "structs/c_parser.h"
#include "structs/layout_model.h"
#include "structs/list_walk.h"
#include "structs/listing_reader.h"
#include "tests/fuzz/fuzz_support.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char kListing[] =
    "Aggregate struct layout, structure sim_job of size 56\n"
    "|          0 |          4 |          0x0 | id                                      "
    "                        | kind=int\n"
    "|          4 |          4 |          0x4 | state                                   "
    "                        | kind=int\n"
    "|          8 |         16 |          0x8 | link                                    "
    "                        | kind=struct tag=sim_link\n"
    "|          8 |          8 |          0x8 | link.next                               "
    "                        | kind=ptr tag=sim_link\n"
    "|         16 |          8 |         0x10 | link.prev                               "
    "                        | kind=ptr tag=sim_link\n"
    "|         24 |         16 |         0x18 | name[16]                                "
    "                        | kind=char signed elem=1 count=16\n"
    "|         40 |          8 |         0x28 | chain                                   "
    "                        | kind=ptr tag=sim_job\n"
    "|         48 |          8 |         0x30 | ticks                                   "
    "                        | kind=int\n"
    "\nAggregate struct layout, structure sim_link of size 16\n"
    "|          0 |          8 |          0x0 | next                                    "
    "                        | kind=ptr tag=sim_link\n"
    "|          8 |          8 |          0x8 | prev                                    "
    "                        | kind=ptr tag=sim_link\n";

const char kHeaders[] = "typedef unsigned long ULONG;\n"
                        "struct QLINK { struct QLINK *ql_next; struct QLINK *ql_prev; };\n"
                        "struct QJOB { ULONG qj_id; ULONG qj_state; struct QLINK qj_link;\n"
                        "  char qj_name[16]; struct QJOB *qj_chain; ULONG qj_ticks; };\n";

struct Lines {
    std::vector<std::string> all;
    size_t pointers = 0;
};

FUZZ_UNTRACED void take(void *ctx, const char *text, LogFormat) {
    const std::string line(text);
    FUZZ_CHECK(!line.empty() && line.back() == '\n', "a line without its line feed");
    FUZZ_CHECK(line.size() < 700, "a line longer than a line may be");
    static_cast<Lines *>(ctx)->all.push_back(line);
}

FUZZ_UNTRACED void pointer(void *ctx, const char *line, size_t begin, size_t end,
                           const char *command) {
    FUZZ_CHECK(begin < end && end < std::strlen(line), "a pointer's value outside its line");
    FUZZ_CHECK(std::strncmp(command, "fm ", 3) == 0, "a pointer's command is no fm");
    ++static_cast<Lines *>(ctx)->pointers;
}

// The entries' heading lines ("Entry 3 at ADDR:").
FUZZ_UNTRACED size_t entries_shown(const Lines &lines) {
    size_t n = 0;
    for (const std::string &l : lines.all)
        n += l.rfind("Entry ", 0) == 0 && l.size() > 2 && l.compare(l.size() - 2, 2, ":\n") == 0;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const DumpDialect dialect = DumpDialect(flags % DIALECT_COUNT);
    const bool parsed = flags & 0x10;
    const bool chain = flags & 0x20;
    const bool fields = flags & 0x40;
    const unsigned count = 1 + in.byte() % 16;

    if (parsed) {
        hLoadKeywords();
        FUZZ_CHECK(ParseHeaderText(kHeaders) == 1, "the fixture headers do not parse");
    } else {
        hReset();
        FUZZ_CHECK(ReadListingText(kListing) == 1, "the fixture listing does not load");
    }
    const char *address = dialect == DIALECT_CLASSIC ? "30:34000"
                          : flags & 0x80             ? "sim_job0"
                                                     : "0x34000";
    std::string line = std::string("fl ") + address + (parsed ? " QJOB." : " sim_job.") +
                       (parsed ? (chain ? "qj_chain" : "qj_link") : (chain ? "chain" : "link")) +
                       " " + std::to_string(count) +
                       (fields ? (parsed ? " qj_id,qj_name" : " id,name") : "");
    ListWalkPlan plan;
    std::string typed, error;
    FUZZ_CHECK(ParseListWalk(line.c_str(), dialect, hFindStruct, &plan, &typed, &error),
               "the walk's line is refused: " + error);
    ListWalk walk;
    FUZZ_CHECK(BeginListWalk(plan, dialect, typed, &walk, &error), "the walk cannot begin");

    Lines lines;
    LineSink sink{take, take, &lines};
    sink.pointer = pointer;
    auto bytes = std::make_unique<uint8_t[]>(DUMP_BYTES_SIZE);
    std::set<uint64_t> entries;
    for (unsigned reads = 0;; ++reads) {
        FUZZ_CHECK(reads <= count + 1, "the walk reads more entries than its count");
        FUZZ_CHECK(!walk.request.empty() && walk.request.back() == '\r' &&
                       walk.request.find(walk.address) != std::string::npos,
                   "a read that is no request for its address: " + Shown(walk.request));
        const size_t n = in.u16();
        const std::string reply(in.take(n));
        const bool whole = ListWalkReplyComplete(walk, reply.data(), reply.size());
        const bool resolving = walk.resolving;
        const size_t before = entries_shown(lines);
        const WalkStep step =
            ListWalkReply(&walk, reply.data(), reply.size(), bytes.get(), DUMP_BYTES_SIZE, sink);
        if (whole && !resolving)
            FUZZ_CHECK(entries_shown(lines) == before + 1,
                       "a reply taken as whole did not show its entry: " + Shown(reply));
        if (step.next == WalkNext::End)
            break;
        if (!resolving)
            FUZZ_CHECK(entries.insert(walk.entry).second || walk.index == 0,
                       "an entry is read twice");
        if (in.empty())
            break;
    }
    FUZZ_CHECK(entries_shown(lines) <= count, "more entries shown than the count");
    return 0;
}
