// zelvon-layout: the make step that writes Zelvon's aggregate-layout listing from the DWARF
// of an ELF file, with the offsets and lengths the compiler really used.
#include "tools/zelvon-layout/dwarf_layouts.h"
#include "tools/zelvon-layout/layout_listing.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

enum : int { EXIT_OK = 0, EXIT_INPUT = 1, EXIT_USAGE = 2 };

static void usage() {
    std::fputs("usage: zelvon-layout FILE [TAG...]\n"
               "Writes the layouts of the structures and unions that the DWARF debug\n"
               "information of FILE (a kernel image, a module, an object or a program)\n"
               "describes, as an aggregate-layout listing, to standard output; with TAGs\n"
               "only those and the structures their arrays hold. For example:\n"
               "  zelvon-layout vmlinux > c.lst\n",
               stderr);
}

int main(int argc, char **argv) {
    if (argc < 2 || argv[1][0] == '\0' || std::string(argv[1]) == "--help") {
        usage();
        return EXIT_USAGE;
    }
    // A make step reads the files it is given; it never asks a debuginfod server.
    unsetenv("DEBUGINFOD_URLS");
    const std::string path = argv[1];
    std::string error;
    std::unique_ptr<DwarfLayouts> layouts = DwarfLayouts::Open(path, &error);
    if (!layouts) {
        std::fprintf(stderr, "zelvon-layout: %s %s\n", path.c_str(), error.c_str());
        return EXIT_INPUT;
    }
    std::vector<std::string> tags, unknown;
    if (argc > 2) {
        const std::vector<std::string> requested(argv + 2, argv + argc);
        tags = SelectTags(
            requested, [&](const std::string &t) { return layouts->Find(t); }, &unknown);
    } else {
        tags = layouts->Tags();
    }
    std::string out;
    AppendListingPreamble(&out);
    ListingStats stats;
    for (const std::string &tag : tags) {
        if (const LayoutType *t = layouts->Find(tag))
            AppendLayoutTable(tag, *t, &out, &stats);
        // Written piece by piece: a kernel's listing runs to tens of megabytes.
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zelvon-layout: the listing cannot be written\n");
        return EXIT_INPUT;
    }
    if (stats.membersLeftOut)
        std::fprintf(stderr,
                     "zelvon-layout: %zu members left out (beyond 32-bit offsets, nested too "
                     "deep, or past %zu lines in one structure)\n",
                     stats.membersLeftOut, kMembersPerTableMax);
    for (const std::string &t : unknown)
        std::fprintf(stderr, "zelvon-layout: %s has no structure or union named %s\n", path.c_str(),
                     t.c_str());
    return unknown.empty() ? EXIT_OK : EXIT_INPUT;
}
