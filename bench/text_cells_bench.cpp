// What the display's text units cost per byte: the escape filter in remove and colour mode (with
// the runs a line keeps of its colours), the cells of ASCII, Latin-1 accented, CJK and mixed
// lines (their width, a walk of every cell, the rows they wrap into), and writing lines through
// the carriage-return editor, against a copy of the same bytes.
//
//   text_cells_bench [--megabytes N]
//
// Figures are ratios to compare runs with, never a pass or a fail.
#include "core/line_edit.h"
#include "core/text_attrs.h"
#include "core/text_cells.h"
#include "display/line_wrap.h"
#include "link/escape_filter.h"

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
// Sets both the read length for the boot log and the size of the output buffer; the line
// measurements further down pass one line's length as the chunk instead.
constexpr size_t kChunk = 512; // the default read length

// A boot log as targets send it: plain lines, coloured ones, prompts with a cursor query.
std::string Stream(size_t bytes, const std::vector<std::string> &lines) {
    // Whole lines only, so the result runs past `bytes` by less than one line. `lines` has to hold
    // at least one non-empty string, or the loop has no way to end.
    std::string s;
    for (size_t i = 0; s.size() < bytes; ++i)
        s += lines[i % lines.size()];
    return s;
}

// Best of five runs of `pass` over the stream in read-sized chunks, in seconds.
double Best(const std::string &stream, size_t chunk,
            const std::function<void(const char *, size_t)> &pass) {
    // The fastest run counts, since other work on the machine can only add time. `pass` keeps
    // whatever state it captured from one run to the next, and the last chunk may be short.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        for (size_t pos = 0; pos < stream.size(); pos += chunk)
            pass(stream.data() + pos, std::min(chunk, stream.size() - pos));
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// `base` is the copy's time over the same stream: 32 MB in 0.016 s against a copy of 0.004 s
// prints 2000 MB/s and 4.00.
void Report(const char *what, double mb, double seconds, double base) {
    std::printf("  %-34s %8.0f MB/s  %5.2f of the copy's time\n", what, mb / seconds,
                seconds / base);
}

} // namespace

int main(int argc, char **argv) {
    size_t megabytes = 32;
    // A trailing --megabytes without a value is ignored; a value that is no number reads as 0 and
    // is raised to 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = size_t(std::max(1, std::atoi(argv[++i])));
    const size_t bytes = megabytes << 20;
    // Every pass adds something it computed here and the exit code depends on it, so the optimiser
    // cannot drop the measured work.
    size_t sink = 0;
    std::vector<char> out(kChunk + 1);

    std::printf("text_cells_bench: %zu MB (best of 5)\n", megabytes);
    const std::string boot = Stream(
        bytes, {"[    0.000000] Linux version 6.1.0 (debian-kernel@lists.debian.org)\n",
                "\x1b[0;32m  OK  \x1b[0m] Started \x1b[0;1;39msystemd-udevd.service\x1b[0m.\n",
                "(initramfs) \x1b[6n",
                "eax=00000000 ebx=0000fd2e ecx=00000010 edx=fff01234 esi=00001000\n"});
    // Taken from the real size, as Stream overshoots the size asked for.
    const double mb = double(boot.size()) / (1 << 20);
    std::printf(" a boot log in %zu-byte reads:\n", kChunk);
    const double copy = Best(boot, kChunk, [&](const char *c, size_t n) {
        std::memcpy(out.data(), c, n);
        sink += size_t(out[n / 2]);
    });
    Report("copy", mb, copy, copy);
    // One filter serves all reads, because 512-byte reads cut the log anywhere, even inside an
    // escape sequence.
    EscapeFilter removing;
    Report(
        "escape filter, remove mode", mb,
        Best(boot, kChunk,
             [&](const char *c, size_t n) { sink += FilterEscapes(removing, c, n, out.data()); }),
        copy);
    EscapeFilter colouring;
    std::vector<AttrChange> changes;
    Report("escape filter, colour mode", mb,
           Best(boot, kChunk,
                [&](const char *c, size_t n) {
                    changes.clear();
                    sink += FilterEscapes(colouring, c, n, out.data(), &changes);
                }),
           copy);
    AttrRuns runs;
    size_t length = 0;
    Report("colour mode and a line's runs", mb,
           Best(boot, kChunk,
                [&](const char *c, size_t n) {
                    changes.clear();
                    // Must be read before FilterEscapes moves the filter's attribute on: it is the
                    // one in force at this read's first byte.
                    const TextAttr start = colouring.attr;
                    const size_t kept = FilterEscapes(colouring, c, n, out.data(), &changes);
                    // `length` is still the line's length before this read, the place where the
                    // new text begins; it grows only afterwards.
                    AppendRuns(runs, length, kept, start, changes);
                    length += kept;
                    if (length > 4096) { // a line's worth
                        sink += runs.size();
                        runs.clear();
                        length = 0;
                    }
                }),
           copy);

    // The accented literal is split before an "e" because that letter is a hex digit and would be
    // swallowed by the \xa9 escape.
    const struct {
        const char *what;
        std::string line;
    } lines[] = {
        {"ASCII", "eax=00000000 ebx=0000fd2e ecx=00000010 edx=fff01234 esi=00001000 edi=0"},
        {"Latin-1 accented in UTF-8", "caf\xc3\xa9 cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                                      "e na\xc3\xafve"},
        {"CJK", "\xe4\xb8\xad\xe6\x96\x87\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xed\x95\x9c"},
        {"ASCII with one accent at the end", std::string(70, 'x') + "\xc3\xa9"},
    };
    const CellOptions utf8{TextEncoding::Utf8, false, true};
    for (const auto &l : lines) {
        // The stream is whole copies of one line, so a chunk of `n` bytes is exactly that line and
        // never splits a character.
        const std::string stream = Stream(bytes / 4, {l.line});
        const double lmb = double(stream.size()) / (1 << 20);
        const size_t n = l.line.size();
        std::printf(" lines of %s, %zu bytes:\n", l.what, n);
        const double lcopy = Best(stream, n, [&](const char *c, size_t k) {
            std::memcpy(out.data(), c, std::min(k, out.size()));
            sink += size_t(out[0]);
        });
        Report("copy", lmb, lcopy, lcopy);
        Report("LineWidth", lmb,
               Best(stream, n,
                    [&](const char *c, size_t k) {
                        sink += LineWidth({c, k}, utf8);
                    }),
               lcopy);
        Report("a walk of every cell (NextCell)", lmb,
               Best(stream, n,
                    [&](const char *c, size_t k) {
                        CellCursor cur{{c, k}, utf8};
                        Cell cell;
                        while (NextCell(cur, &cell))
                            sink += cell.width;
                    }),
               lcopy);
        // Only the first and last lines, 70 and 71 cells, are wider than 40 columns; the CJK one
        // has 18 bytes but 12 cells.
        Report("WrapRowCount in 40 columns", lmb,
               Best(stream, n,
                    [&](const char *c, size_t k) {
                        sink += WrapRowCount({c, k}, utf8, 40);
                    }),
               lcopy);
        Report("LineWrite, then a return over it", lmb,
               Best(stream, n,
                    [&](const char *c, size_t k) {
                        // A fresh editor for each line, so its setup and allocations are part of
                        // the time.
                        LineEdit e;
                        LineWrite(e, {c, k}, TextAttr{});
                        LineReturn(e);
                        // Half the bytes ends between characters in all four lines (9 of 18 is
                        // three CJK characters); a new line should keep that.
                        LineWrite(e, {c, k / 2}, TextAttr{});
                        sink += e.text.size();
                    }),
               lcopy);
    }
    return sink == 0 ? 1 : 0;
}
