// PrintText: the job, the font, the twips layout of the lines and the cancel flag.
#include "output/print_text.h"

#include "core/app_state.h"
#include "core/text_trim.h"
#include "output/print_fonts.h"
#include "output/print_geometry.h"
#include "output/print_line.h"
#include "output/print_queues.h"
#include "platform/print/printer.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"

#include <cstring>
#include <string_view>
#include <vector>

std::atomic<uint32_t> g_printCancel{0};
std::atomic<uint32_t> g_printedLines{0};

static constexpr const char *JOB_NAME = "Zelvon";
static constexpr const char *FALLBACK_FACE = "Courier";

static void select_font(PrintJob *job, int32_t points, int32_t dpiX, int32_t dpiY) {
    std::vector<PrinterFontInfo> fonts = PrintJobFonts(job);
    int32_t chosen = ChoosePrintFont(fonts, points);
    bool outline = chosen >= 0 ? PrintJobSelectFont(job, fonts[size_t(chosen)].face,
                                                    fonts[size_t(chosen)].match)
                               : PrintJobSelectFont(job, FALLBACK_FACE, 0);
    if (outline)
        PrintJobSetCharBox(job, DeviceFromTwips(16 * points, dpiX),
                           DeviceFromTwips(20 * points, dpiY));
}

// A line's characters as the display reads them, each on its column of the page.
static void draw_line(PrintJob *job, int32_t y, std::string_view line, const CellOptions &options) {
    const std::vector<PrintedRun> printed = PrintedRuns(line, options);
    std::vector<PrintRun> runs;
    runs.reserve(printed.size());
    for (const PrintedRun &r : printed)
        runs.push_back({r.column, r.text});
    PrintJobDrawRuns(job, 0, y, runs);
}

// The next line of the buffer at `p`, or null at the empty string or the buffer's end.
static char *line_at(char *p, char *end) {
    return p < end && *p ? p : nullptr;
}

uint32_t PrintText(char *buffer, size_t size) {
    g_printedLines = 0;
    PrintQueueInfo queue;
    if (QueryPrintQueues(false) != PRINT_QUEUE_FOUND || !CurrentPrintQueue(&queue))
        return PRINT_QUEUE_MISSING;
    PrintJobPtr job = PrintJobOpen(queue.name);
    if (!job)
        return PRINT_OPEN_FAILED;
    if (!PrintJobBegin(job.get(), JOB_NAME))
        return PRINT_CONTEXT_FAILED;
    PrintPageInfo page = PrintJobPage(job.get());
    const int32_t points = PrintFontPoints(g_profile.printFontSize);
    select_font(job.get(), points, page.dpiX, page.dpiY);

    const CellOptions options{PreferredEncoding(), g_preferences.escapeSequences == ESCAPES_RAW};
    PageCursor cursor = FirstLine(TwipsFromDevice(page.height, page.dpiY), PrintLineStep(points));
    char *end = buffer + size;
    for (char *line = line_at(buffer, end); line && !g_printCancel;) {
        // UM_GETMARKED ends the buffer with an empty string; a line without its terminator
        // inside the buffer would be read past its end, so it ends the job instead.
        auto *terminator = static_cast<char *>(std::memchr(line, 0, size_t(end - line)));
        if (!terminator)
            break;
        char *next = terminator + 1;
        TrimRight(line);
        draw_line(job.get(), DeviceFromTwips(cursor.y, page.dpiY), line, options);
        ++g_printedLines;
        line = line_at(next, end);
        if (NextLine(&cursor, line != nullptr))
            PrintJobNewPage(job.get());
    }
    if (g_printCancel) {
        PrintJobAbort(job.get());
        return PRINT_DONE;
    }
    return PrintJobEnd(job.get()) ? PRINT_DONE : PRINT_REFUSED;
}
