// Ring memory benchmark: what a full scrollback ring of coloured lines costs, as the process's
// resident memory grows while it fills and as the ring counts its own allocations.
//
//   ring_memory_bench [--columns N] [--every N] [--rounds N]
//
// The ring is filled with 10240 lines of N characters (400 by default) whose colour changes
// every `every` characters (8 by default: 50 runs a line; 1 asks for a change at every
// character, which the runs' cap keeps to 256 a line), several rounds over, so that what a
// slot keeps when it is reused counts too; the lines are laid out in rows for a window of 100
// columns, as the display lays them out.
//
// Figures to compare runs with, never a pass or a fail.
#include "bench/bench_options.h"
#include "display/display_actions.h"
#include "display/display_data.h"
#include "display/view_rows.h"
#include "settings/preferences.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    size_t columns = 400;
    size_t every = 8;
    int rounds = 3;
};

long RssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

bool Parse(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--columns" && i + 1 < argc)
            o->columns = size_t(std::atol(argv[++i]));
        else if (a == "--every" && i + 1 < argc)
            o->every = size_t(std::atol(argv[++i]));
        else if (a == "--rounds" && i + 1 < argc)
            o->rounds = std::atoi(argv[++i]);
        else
            return false;
    }
    return o->columns > 0 && o->every > 0 && o->rounds > 0;
}

const char kUsage[] = "usage: ring_memory_bench [--columns N] [--every N] [--rounds N]\n"
                      "  --columns N  characters a line (default 400)\n"
                      "  --every N    a colour change every N characters (default 8)\n"
                      "  --rounds N   times the ring is filled (default 3)\n";

TextAttr Colour(size_t i) {
    TextAttr a;
    a.fg = uint32_t(i % 16);
    a.fgKind = COLOR_KIND_PALETTE;
    if (i % 3 == 0) {
        a.bg = uint32_t(i * 0x10101) & 0xFFFFFF;
        a.bgKind = COLOR_KIND_RGB;
    }
    a.flags = uint8_t(i % 4 == 0 ? ATTR_BOLD : 0);
    return a;
}

} // namespace

int main(int argc, char **argv) {
    Options opt;
    if (auto status = ReadOptions(argc, argv, kUsage, Parse, &opt))
        return *status;
    g_preferences.encoding = ENCODING_UTF8;
    g_preferences.longLines = LONG_LINES_WRAP;
    g_preferences.escapeSequences = ESCAPES_COLOR;
    g_preferences.carriageReturn = CR_OVERWRITE;

    const long before = RssKb();
    auto d = std::make_unique<DisplayData>();
    FontInfo font;
    font.fixedPitch = true;
    font.maxBaselineExt = 13;
    font.lowerDescent = 3;
    font.avgCharWidth = 7;
    d->fonts.current = &font;
    ResizeDisplay(d.get(), Rect{0, 0, 3 + 100 * 7, 50 * 13});
    SetViewCells(&d->view, 3, 7 * 64);
    RefreshTextLayout(d.get());
    const long empty = RssKb();

    std::string line;
    std::vector<AttrChange> changes;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < opt.rounds; ++round)
        for (uint32_t n = 0; n < kRingSlots; ++n) {
            line.clear();
            changes.clear();
            for (size_t c = 0; c < opt.columns; ++c) {
                if (c % opt.every == 0 && c > 0)
                    changes.push_back({uint32_t(c), Colour(n + c)});
                line.push_back(char('a' + (n + c) % 26));
            }
            line.push_back('\n');
            AppendLookedPiece(d.get(), line, PieceLook{Colour(n), changes, 0});
            RowsOfSlot(d->view, d->ring.newest);
        }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long full = RssKb();

    size_t bytes = 0, runBytes = 0, runs = 0;
    for (uint32_t s = 0; s < kRingSlots; ++s) {
        bytes += d->ring.capacity[s];
        runBytes += d->ring.runs[s].capacity() * sizeof(AttrRun);
        runs += d->ring.runs[s].size();
    }
    std::printf("ring_memory_bench: %u lines of %zu characters, a colour change every %zu, %d "
                "rounds\n",
                kRingSlots, opt.columns, opt.every, opt.rounds);
    std::printf("  resident memory: %.1f MB before, %.1f MB with the empty display, %.1f MB with "
                "the ring full (%.1f MB for the lines)\n",
                before / 1024.0, empty / 1024.0, full / 1024.0, (full - empty) / 1024.0);
    std::printf("  the ring's own count: %.1f MB of text, %.1f MB of runs (%zu runs, %.1f a "
                "line), %.1f MB of records\n",
                bytes / 1048576.0, runBytes / 1048576.0, runs, double(runs) / kRingSlots,
                sizeof(DisplayData) / 1048576.0);
    std::printf("  filling took %.3f s, %.2f us a line\n", seconds,
                seconds * 1e6 / (double(kRingSlots) * opt.rounds));
    return 0;
}
