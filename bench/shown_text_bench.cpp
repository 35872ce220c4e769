// What the receive thread adds per chunk bound for the display: the escape filter and the line
// stamper, and the whole shaping with colours and returns, against StripNulCr (the pass every
// chunk already had) over the same bytes.
//
//   shown_text_bench [--megabytes N]
//
// Figures are ratios to compare runs with, never a pass or a fail.
#include "link/escape_filter.h"
#include "link/line_stamper.h"
#include "link/receive_thread.h"
#include "link/shown_text.h"
#include "settings/preferences.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kChunk = 512; // the default read length

// A boot log as targets send it: plain lines, coloured ones, prompts with a cursor query.
std::string Stream(size_t bytes) {
    const char *lines[] = {
        "[    0.000000] Linux version 6.1.0 (debian-kernel@lists.debian.org)\r\n",
        "\x1b[0;32m  OK  \x1b[0m] Started \x1b[0;1;39msystemd-udevd.service\x1b[0m.\r\n",
        "(initramfs) \x1b[6n",
        "eax=00000000 ebx=0000fd2e ecx=00000010 edx=fff01234 esi=00001000\r\n",
    };
    std::string s;
    for (size_t i = 0; s.size() < bytes; ++i)
        s += lines[i % 4];
    return s;
}

// Best of five runs of `pass` over the stream in read-sized chunks, in seconds.
double Best(const std::string &stream, const std::function<void(char *, size_t)> &pass) {
    std::vector<char> chunk(kChunk + 1);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        for (size_t pos = 0; pos < stream.size(); pos += kChunk) {
            const size_t n = std::min(kChunk, stream.size() - pos);
            std::memcpy(chunk.data(), stream.data() + pos, n);
            pass(chunk.data(), n);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv) {
    size_t megabytes = 64;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = size_t(std::max(1, std::atoi(argv[++i])));
    const std::string stream = Stream(megabytes << 20);
    std::vector<char> clean(kChunk + 1);
    size_t sink = 0;

    const double strip =
        Best(stream, [&](char *c, size_t n) { sink += StripNulCr(c, n, clean.data()); });
    EscapeFilter filter;
    const double filtered = Best(stream, [&](char *c, size_t n) {
        const size_t kept = StripNulCr(c, n, clean.data());
        sink += FilterEscapes(filter, clean.data(), kept, clean.data());
    });
    LineStamper stamper;
    std::string stamped;
    const TimeOfDay t{12, 34, 56, 789};
    const double both = Best(stream, [&](char *c, size_t n) {
        size_t kept = StripNulCr(c, n, clean.data());
        kept = FilterEscapes(filter, clean.data(), kept, clean.data());
        stamped.clear();
        StampLines(stamper, clean.data(), kept, t, &stamped);
        sink += stamped.size();
    });
    // The whole shaping as the receive thread does it, with the defaults (colours reported,
    // returns kept for the display), then with stamps too.
    ShownText shown;
    const double shaped = Best(
        stream, [&](char *c, size_t n) { sink += ShapeShownText(shown, c, n).display.size(); });
    g_preferences.timestamps = TIMES_ON;
    const double shapedStamped = Best(
        stream, [&](char *c, size_t n) { sink += ShapeShownText(shown, c, n).display.size(); });
    const double mb = double(stream.size()) / (1 << 20);
    std::printf("shown_text_bench: %zu MB in %zu-byte reads (best of 5)\n", megabytes, kChunk);
    std::printf("  StripNulCr alone            %8.0f MB/s  1.00\n", mb / strip);
    std::printf("  + escape filter             %8.0f MB/s  %.2f of StripNulCr's time\n",
                mb / filtered, filtered / strip);
    std::printf("  + escape filter + stamps    %8.0f MB/s  %.2f of StripNulCr's time\n", mb / both,
                both / strip);
    std::printf("  shaped: colours, returns     %8.0f MB/s  %.2f of StripNulCr's time\n",
                mb / shaped, shaped / strip);
    std::printf("  shaped, with stamps          %8.0f MB/s  %.2f of StripNulCr's time\n",
                mb / shapedStamped, shapedStamped / strip);
    return sink == 0 ? 1 : 0;
}
