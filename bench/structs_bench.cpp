// Structure formatting benchmark: the declaration parser on a large preprocessed header, the
// listing reader on a listing of many structures, the user interface's responsiveness while
// the engine thread loads them, and the formatting of a 32000-byte structure. Every figure is
// printed beside a baseline measured in the same run.
//
//   structs_bench [--mb N] [--structs N] [--rounds N]
//
// Figures are for comparing runs, never a pass or a fail.
#include "app/engine_requests.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "platform/os/fault_guard.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/dump_decode.h"
#include "structs/dump_format.h"
#include "structs/layout_loading.h"
#include "structs/layout_model.h"
#include "structs/listing_reader.h"
#include "structs/struct_list.h"
#include "structs/struct_list_dialog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Main turns `megabytes` into decimal millions of bytes for each of its two header files. `rounds`
// is the number of tries in the best-of figures, and a hundred times as many runs in the
// formatting part.
struct Options {
    size_t megabytes = 50;
    size_t structs = 10000;
    int rounds = 3;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Best of `rounds` runs of fn.
double Best(int rounds, const std::function<void()> &fn) {
    // A start value above any real run, so the first round always replaces it. ParseArgs refuses a
    // round count below 1, so the value never reaches a report.
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        fn();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

// Preprocessed kernel headers as a large system has them: many distinct structures whose
// members use typedef names, pointers to earlier structures, arrays and function pointers,
// among typedefs, enums and prototypes the parser skips. With `prefixed` every member name
// carries its structure's prefix (tcb_next, ptda_next: every name new); without, members have
// the plain names most structures share (next, flags, state).
std::string MakeHeaders(size_t bytes, bool prefixed) {
    std::string s;
    // The loop stops at the first block that takes the text to `bytes` or past it, so the end can
    // overshoot by up to one block. The extra 4096 covers that without a reallocation.
    s.reserve(bytes + 4096);
    s += "typedef unsigned char UCHAR;\ntypedef unsigned short USHORT;\n"
         "typedef unsigned long ULONG;\ntypedef void *PVOID;\ntypedef ULONG *PULONG;\n"
         "struct list_head;\n";
    char block[2048], p[32];
    for (size_t i = 0; s.size() < bytes; ++i) {
        // Each structure points at the one before it, whose tag has already been declared.
        // Structure 0 has no predecessor and points at itself.
        const size_t prev = i ? i - 1 : 0;
        if (prefixed)
            std::snprintf(p, sizeof p, "d%zu_", i);
        else
            p[0] = '\0';
        // The arguments follow the format strictly in order: the number, the previous number, then
        // nine prefixes for next to probe, two numbers, two prefixes and six numbers. A member
        // added to the text needs its prefix at the same place here. An empty prefix turns d7_next
        // into next.
        const int n = std::snprintf(
            block, sizeof block,
            "typedef enum drv%zu_state { DRV%zu_IDLE, DRV%zu_BUSY, DRV%zu_GONE } DRV%zu_STATE;\n"
            "struct drv%zu_ctx {\n"
            "    struct drv%zu_ctx *%snext;\n"
            "    struct list_head *%slinks;\n"
            "    ULONG %sflags;\n"
            "    USHORT %sid, %sunit;\n"
            "    UCHAR %sirq;\n"
            "    char %sname[32];\n"
            "    PVOID %sregs[8];\n"
            "    int (*%sprobe)(struct drv%zu_ctx *ctx, ULONG arg);\n"
            "    DRV%zu_STATE %sstate;\n"
            "    unsigned long %sstats[4];\n"
            "};\n"
            "typedef struct drv%zu_ctx DRV%zu, *PDRV%zu;\n"
            "extern PDRV%zu drv%zu_find(USHORT id);\n"
            "extern ULONG drv%zu_count;\n",
            i, i, i, i, i, i, prev, p, p, p, p, p, p, p, p, p, i, i, p, p, i, i, i, i, i, i);
        s.append(block, size_t(n));
    }
    return s;
}

// A compiler listing with aggregate layout tables of `count` structures.
std::string MakeListing(size_t count) {
    // Every structure gets the same eleven members, so the stated length must agree with the
    // table: the last one starts at 104 and is 16 long, which gives 120. Pointers count as 4
    // bytes, so regs[8] takes 32.
    std::string s = "Muvrex C Compiler  3.1        big.c                   Page 1\n\n";
    char line[256];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line,
                      "                    Aggregate layout   structure drv%zu_ctx   length "
                      "(bytes) 120\n\n",
                      i);
        s += line;
        s += "| Offset | Length | Type                 | Member                         |\n"
             "|--------|--------|----------------------|--------------------------------|\n";
        static const struct {
            int offset, length;
            const char *type, *name;
        } members[] = {{0, 4, "struct drv_ctx *", "next"},
                       {4, 4, "ULONG", "flags"},
                       {8, 2, "USHORT", "id"},
                       {10, 2, "USHORT", "unit"},
                       {12, 1, "UCHAR", "irq"},
                       {16, 32, "char", "name[32]"},
                       {48, 32, "PVOID", "regs[8]"},
                       {80, 4, "int (*)()", "probe"},
                       {84, 4, "DRV_STATE", "state"},
                       {88, 16, "unsigned long", "stats[4]"},
                       {104, 16, "struct list_head", "links"}};
        for (const auto &m : members) {
            char name[64];
            // The number in the member name makes it new for every structure, as in the prefixed
            // headers: structure 3 has d3_next.
            std::snprintf(name, sizeof name, "d%zu_%s", i, m.name);
            std::snprintf(line, sizeof line, "| %6d | %6d | %-20s | %-30s |\n", m.offset, m.length,
                          m.type, name);
            s += line;
        }
        s += "\n";
    }
    return s;
}

bool WriteFile(const std::string &path, const std::string &text) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, because buffered text may not reach the disk until then.
    return std::fclose(f) == 0 && ok;
}

// Returns the file's size in bytes, from which main works out its MB figures. The static buffer
// keeps 64 KiB off the stack, but it also means two threads must not call this at once.
size_t ReadBulk(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    static char buf[64 * 1024];
    size_t total = 0;
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;)
        total += got;
    std::fclose(f);
    return total;
}

size_t ReadByBytes(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    size_t total = 0, lines = 0;
    for (int c; (c = std::getc(f)) != EOF; ++total)
        lines += c == '\n';
    std::fclose(f);
    // The masked term is zero whatever the line count, so the result is the byte count, the same
    // as from ReadBulk.
    return total + (lines & 0);
}

// Counts fgets calls. These equal lines as long as no line fills the buffer, and MakeListing
// builds its lines in 256 bytes or fewer.
size_t ReadLines(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    char line[400];
    size_t n = 0;
    while (std::fgets(line, sizeof line, f))
        ++n;
    std::fclose(f);
    return n;
}

// The parse alone; the reset of the tables that every load begins with (it frees what the
// load before filed) is timed on its own.
int Parse(const std::string &path, double *reset, double *parse) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    // Opening the file happens before the first clock reading and closing it after the last, so
    // neither figure includes them. Main reads a nonzero result as a complete parse.
    const auto start = Clock::now();
    hLoadKeywords();
    const auto seeded = Clock::now();
    const int r = ParseHeaderFile(f);
    *parse = Seconds(Clock::now() - seeded);
    *reset = Seconds(seeded - start);
    std::fclose(f);
    return r;
}

int ReadListingFile(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "r");
    // Unlike in Parse, the reset lies inside the time that Best measures, so the load figure
    // includes emptying the tables of the round before.
    hReset();
    const int r = ReadListing(f);
    std::fclose(f);
    return r;
}

// The engine side: an object window on its own thread that serves the load request.
std::atomic<int> g_loadsDone{0};

// ServeRequest gets each message first, with mp1 taken as the asking window, which is why main
// posts the client there. What it does not accept goes to DefaultProc; a served message returns 0.
MsgResult BENCHENGINEPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    MsgResult r = 0;
    RunGuarded([&] {
        if (!ServeRequest(msg, Window(mp1), mp2))
            r = DefaultProc(w, msg, mp1, mp2);
    });
    return r;
}

// Counts finished header loads and no other completed request. The counter is never set back, so
// whoever waits for a load compares it with the value read before posting.
MsgResult BENCHCLIENTPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg == UM_DONE && mp1 == UM_PARSEHEADERS)
        ++g_loadsDone;
    return DefaultProc(w, msg, mp1, mp2);
}

// The longest the user-interface thread went between two turns of its loop while `busy`
// holds; each turn serves whatever arrived (here: the engine's list filling).
double LongestGap(const std::function<bool()> &busy) {
    // Each gap runs from the end of one turn to the end of the next, the first from entry, so no
    // time is left out. Turns ending 2, 5 and 6 ms after entry give 3 ms. While waiting for a
    // load, `busy` turns false through a message served in this very loop.
    auto last = Clock::now();
    double longest = 0;
    while (busy()) {
        ProcessEvents(1);
        const auto now = Clock::now();
        longest = std::max(longest, Seconds(now - last));
        last = now;
    }
    return longest;
}

// The same 32000 bytes as a debugger prints them, 16 a row.
std::string MakeReply(size_t bytes) {
    // The reply opens with the echoed command and ends with a prompt that has no newline.
    // PlainFormat relies on both: it skips the first line and stops at the prompt.
    std::string s = "db %10000 l07d00\n";
    char row[128];
    for (size_t at = 0; at < bytes; at += 16) {
        int n = std::snprintf(row, sizeof row, "%%%08zx ", 0x10000 + at);
        // Multiplying by 37, an odd number, makes any 256 consecutive bytes all different; the
        // first row starts 00 25 4a 6f. The eighth byte is followed by a dash, which the scan
        // format in PlainFormat expects.
        for (size_t j = 0; j < 16; ++j)
            n += std::snprintf(row + n, sizeof row - size_t(n), "%02x%s",
                               unsigned((at + j) * 37 & 0xff), j == 7 ? "-" : " ");
        s.append(row, size_t(n));
        s += " ................\n";
    }
    return s + "##";
}

struct CountingSink {
    size_t lines = 0, bytes = 0;
    // Static, so that it can serve as a plain callback, with the sink itself passed as `ctx`. Main
    // installs it for both callbacks of LineSink, so `lines` counts the calls of either.
    static void add(void *ctx, const char *text, LogFormat) {
        auto *c = static_cast<CountingSink *>(ctx);
        ++c->lines;
        c->bytes += std::strlen(text);
    }
};

// What the formatter stands in for: every row read with the C format, every member printed
// with snprintf.
size_t PlainFormat(const std::string &reply, size_t members, std::vector<uint8_t> &bytes) {
    // Starts after the echoed command. Without any newline, npos + 1 wraps to 0 and the reply is
    // read from its beginning.
    size_t count = 0, pos = reply.find('\n') + 1;
    while (pos < reply.size()) {
        size_t end = reply.find('\n', pos);
        if (end == std::string::npos)
            end = reply.size();
        const std::string line = reply.substr(pos, end - pos);
        pos = end + 1;
        unsigned v[16];
        // The address ends at the first blank and the values follow it. Scanning stops after
        // sixteen values, so the text column is never read.
        const size_t blank = line.find(' ');
        const int n = std::sscanf(line.c_str() + (blank == std::string::npos ? 0 : blank + 1),
                                  "%x %x %x %x %x %x %x %x-%x %x %x %x %x %x %x %x", &v[0], &v[1],
                                  &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                                  &v[11], &v[12], &v[13], &v[14], &v[15]);
        // The closing prompt has no blank, so it is scanned from its start, yields no hex value
        // and ends the loop.
        if (n == 0)
            break;
        for (int i = 0; i < n && count < bytes.size(); ++i)
            bytes[count++] = uint8_t(v[i]);
    }
    size_t out = 0;
    char text[600];
    for (size_t m = 0; m < members; ++m)
        out += size_t(std::snprintf(text, sizeof text, "%04X:%08X %-28s %08x \n", 0u,
                                    unsigned(0x10000 + m * 4), "member",
                                    unsigned(bytes[(m * 4) % bytes.size()])));
    return out + count;
}

// Options come in pairs of name and value. A missing value, zero, a negative number or text
// without leading digits is refused, since strtol gives 0 for the last; "12x" counts as 12.
bool ParseArgs(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return false;
        const long v = std::strtol(argv[++i], nullptr, 10);
        if (v <= 0)
            return false;
        if (a == "--mb")
            o->megabytes = size_t(v);
        else if (a == "--structs")
            o->structs = size_t(v);
        else if (a == "--rounds")
            o->rounds = int(v);
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        std::fprintf(stderr, "usage: structs_bench [--mb N] [--structs N] [--rounds N]\n");
        return 2;
    }
    // Must precede PlatformInitialize, because Qt picks its platform when the application starts.
    // The final 0 leaves a value already set in the environment alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PlatformInitialize(argc, argv);
    SetParserDiagnostics(nullptr);
    g_profile.integerSize = 4;
    const std::string dir = MakeTestDir();
    const std::string headers = dir + "/big.i", plainHeaders = dir + "/plain.i";
    const std::string listing = dir + "/big.lst";
    // Megabytes are decimal here, 50 giving 50,000,000 bytes, to agree with the division by 1e6 in
    // the reports. The first failed write skips the rest.
    if (!WriteFile(headers, MakeHeaders(opt.megabytes * 1000 * 1000, true)) ||
        !WriteFile(plainHeaders, MakeHeaders(opt.megabytes * 1000 * 1000, false)) ||
        !WriteFile(listing, MakeListing(opt.structs))) {
        std::fprintf(stderr, "structs_bench: cannot write into %s\n", dir.c_str());
        return 1;
    }

    for (const std::string *file : {&headers, &plainHeaders}) {
        const double mb = double(ReadBulk(*file)) / 1e6; // also brings it into the page cache
        std::printf("Declaration parser, %.1f MB of preprocessed headers, %s member names "
                    "(best of %d)\n",
                    mb, file == &headers ? "prefixed" : "plain", opt.rounds);
        const double bulk = Best(opt.rounds, [&] { ReadBulk(*file); });
        const double bytewise = Best(opt.rounds, [&] { ReadByBytes(*file); });
        int parsed = 0;
        double parse = 1e30, reset = 0;
        // One round more than asked, because a reset has something to free only after a parse:
        // even with --rounds 1 the second round supplies one. Hence the smallest parse time but
        // the largest reset time.
        for (int i = 0; i < opt.rounds + 1; ++i) {
            double r = 0, p = 0;
            parsed = Parse(*file, &r, &p);
            parse = std::min(parse, p);
            reset = std::max(reset, r); // the first round resets empty tables
        }
        // Parse empties the tables at its start and not at its end, so they still hold the last
        // round's load and can be counted here.
        size_t tags = 0, names = 0;
        for (const EntryList &b : g_structTable.buckets)
            tags += b.count;
        for (const EntryList &b : g_symbolTable.buckets)
            names += b.count;
        std::printf("  read in 64 KiB blocks   %8.1f MB/s\n", mb / bulk);
        std::printf("  read byte by byte       %8.1f MB/s\n", mb / bytewise);
        std::printf("  parse                   %8.1f MB/s  (%s, %zu structures, %zu names)\n",
                    mb / parse, parsed ? "complete" : "FAILED", tags, names);
        std::printf("  reset of the last load  %8.1f ms\n", reset * 1e3);
        // Baseline time over parse time, which is the parser's speed as a share of the reading
        // speed: 0.02 s to read and 0.5 s to parse print 0.040. The listing's ratio below is the
        // other way up, load time over reading time.
        std::printf("  parse / block read      %8.3f\n", bulk / parse);
        std::printf("  parse / byte read       %8.3f\n\n", bytewise / parse);
    }
    // Frees the header load now, or the first timed listing round would pay for it in its own
    // reset.
    hReset();

    std::printf("Listing reader, %zu structures (best of %d)\n", opt.structs, opt.rounds);
    const double lines = Best(opt.rounds, [&] { ReadLines(listing); });
    const double read = Best(opt.rounds, [&] { ReadListingFile(listing); });
    std::printf("  read line by line       %8.2f ms\n", lines * 1e3);
    std::printf("  load                    %8.2f ms\n", read * 1e3);
    std::printf("  load / line read        %8.2f\n", read / lines);

    // Both loads on an engine thread, with the struct list dialog filled at the end, while
    // the user-interface thread keeps serving its loop.
    RegisterWindowClass("ZelvonBenchEngine", BENCHENGINEPROC);
    RegisterWindowClass("ZelvonBenchClient", BENCHCLIENTPROC);
    Window client = 0;
    const Window frame = CreateStdFrame("ZelvonBenchClient", 3, "bench", &client);
    g_app.frame = frame;
    g_app.client = client;
    g_app.startupComplete = 1;
    g_app.structListDialog = LoadStructListDialog(client);
    std::atomic<Window> engine{0};
    EventSem ready;
    Thread engineThread(256 * 1024, [&] {
        CreateMessageQueue();
        // Created on this thread, after its queue exists, so that the requests are served here and
        // not by the user interface. The handle is stored before `ready` is posted, so main finds
        // it set once its wait returns.
        engine = CreateObjectWindow("ZelvonBenchEngine", 0);
        ready.post();
        RunMessageLoop();
        DestroyMessageQueue();
    });
    ready.wait();
    g_app.engine = engine.load();
    std::printf(
        "\nThe user interface during a load on the engine thread (list filled at the end)\n");
    const auto idleUntil = Clock::now() + std::chrono::milliseconds(500);
    const double idleGap = LongestGap([&] { return Clock::now() < idleUntil; });
    std::printf("  longest turn, idle                      %8.2f ms\n", idleGap * 1e3);
    struct Load {
        const char *what;
        const std::string &file;
        uint32_t flags;
    };
    for (const Load &l :
         {Load{"headers", headers, STRUCT_FORMATTING_ENABLED},
          Load{"listing", listing, STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER}}) {
        std::strncpy(g_profile.makeOutputFile, l.file.c_str(), sizeof g_profile.makeOutputFile - 1);
        g_profile.structFlags = l.flags;
        // Read before posting, so that the completion of this load is certain to change it.
        const int before = g_loadsDone.load();
        const auto start = Clock::now();
        // The message carries just the client window, so the file name and flags must be in the
        // profile before it is posted.
        PostMsg(g_app.engine, UM_PARSEHEADERS, client);
        const double gap = LongestGap([&] { return g_loadsDone.load() == before; });
        const double took = Seconds(Clock::now() - start);
        // The load time runs until this thread has served the completion message, not merely until
        // the engine finished. The floor under the idle gap keeps the ratio from dividing by zero.
        std::printf("  %-8s load %8.1f ms, %6d tags listed; longest turn %8.2f ms (%.1f x idle)\n",
                    l.what, took * 1e3, ListCount(g_app.structListDialog, IDC_STRUCT_LIST),
                    gap * 1e3, gap / std::max(idleGap, 1e-6));
    }
    PostMsg(g_app.engine, MSG_QUIT);
    // The engine thread uses `engine` and `ready` by reference and works on the structure tables,
    // so it must have ended before this thread fills those tables again below.
    engineThread.join();

    std::printf("\nFormatting a 32000-byte structure (%d rounds, mean)\n", opt.rounds * 100);
    const std::string reply = MakeReply(32000);
    std::string decl = "struct big {\n";
    // Each turn adds 4 + 2 + 2 + 8 = 16 bytes with no padding between the members, so 2000 turns
    // give exactly 32000 bytes in 8000 members.
    for (int i = 0; i < 2000; ++i)
        decl += "  unsigned long a" + std::to_string(i) + "; unsigned short b" + std::to_string(i) +
                "; unsigned char c" + std::to_string(i) + "[2]; char t" + std::to_string(i) +
                "[8];\n";
    decl += "};\n";
    hLoadKeywords();
    // The lookup is reached only after a successful parse. The size must match the reply and the
    // buffer, both fixed at 32000 bytes.
    if (!ParseHeaderText(decl) || hFindStruct("big")->size != 32000) {
        std::fprintf(stderr, "structs_bench: the 32000-byte structure did not parse\n");
        return 1;
    }
    // Points at an entry of the structure tables, so they must not be reset until both timings
    // below are done.
    const StructEntry *big = hFindStruct("big");
    std::vector<uint8_t> bytes(32000);
    CountingSink sink;
    const LineSink lineSink{CountingSink::add, CountingSink::add, &sink};
    const int n = opt.rounds * 100;
    // One timed run of n formats divided by n gives a mean, where the figures above take the best
    // round.
    const double format = Best(1,
                               [&] {
                                   for (int i = 0; i < n; ++i)
                                       FormatDumpReply(big, reply.data(), reply.size(),
                                                       bytes.data(), 32000, false, lineSink);
                               }) /
                          n;
    size_t plainOut = 0;
    const double plain = Best(1,
                              [&] {
                                  for (int i = 0; i < n; ++i)
                                      plainOut += PlainFormat(reply, big->members.count, bytes);
                              }) /
                         n;
    std::printf("  sscanf rows + snprintf lines   %8.3f ms\n", plain * 1e3);
    // The sink gathers lines over all n formats, so dividing by n gives the lines of a single one.
    std::printf("  format (decode and %u lines) %8.3f ms  (%.2f x the plain way)\n",
                unsigned(sink.lines / size_t(n)), format * 1e3, format / plain);

    DestroyWindow(g_app.structListDialog);
    DestroyWindow(frame);
    hReset();
    RemoveTestDir(dir);
    // Using the baseline's total in the exit status gives its work a visible result; it is zero
    // only if nothing was decoded or printed.
    return plainOut == 0 ? 1 : 0;
}
