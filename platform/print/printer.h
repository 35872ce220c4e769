// Print spooler and printer devices: the queue list, the default queue, and print jobs drawn
// in device pixels with the printer's fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PrintQueueInfo {
    std::string name;    // the spooler's name of the queue
    std::string comment; // its description for people; may be empty
    std::string driver;  // the printer driver (make and model) the spooler uses for it
};

// Every queue of the local spooler, in the spooler's order; empty when there is none or the
// spooler cannot be reached.
std::vector<PrintQueueInfo> ListPrintQueues();
// The system's default-queue setting; empty when there is none.
std::string DefaultPrintQueueName();

// One font that can be used on a printer.
struct PrinterFontInfo {
    char face[32] = {};
    int32_t match = 0;           // > 0 a font of the system, < 0 one resident in the printer
    int32_t pointSizeTenths = 0; // nominal size of a sized font; 0 for outline fonts
    bool fixedPitch = false;
    bool outline = false;
    bool italic = false;
    bool bold = false;
};

// The printable page of a job, in device pixels, and the device's resolution.
struct PrintPageInfo {
    int32_t dpiX = 0, dpiY = 0;
    int32_t width = 0, height = 0;
};

struct PrintJob;
struct PrintJobDeleter {
    void operator()(PrintJob *job) const; // abandons a job that was not ended
};
using PrintJobPtr = std::unique_ptr<PrintJob, PrintJobDeleter>;

// Opens a job on `queue` with the queue's own page; null when no such queue can be opened.
// Nothing reaches the spooler before PrintJobEnd.
PrintJobPtr PrintJobOpen(std::string_view queue);
// Starts the document `name` on the first page; false when no drawing surface could be made.
bool PrintJobBegin(PrintJob *job, std::string_view name);
PrintPageInfo PrintJobPage(const PrintJob *job);
// The fonts usable on the job's printer, in a stable order.
std::vector<PrinterFontInfo> PrintJobFonts(const PrintJob *job);
// Selects the font `match` names (0: the font the face name finds); true when the selected
// font is an outline font, which then takes its size from PrintJobSetCharBox.
bool PrintJobSelectFont(PrintJob *job, std::string_view face, int32_t match);
// The em box of the selected outline font, in device pixels.
void PrintJobSetCharBox(PrintJob *job, int32_t width, int32_t height);
// A piece of a printed line: UTF-8 text that begins at a column of the page's fixed-pitch grid.
struct PrintRun {
    uint32_t column = 0;
    std::string_view text;
};
// Draws one line's runs with their baseline at y, the grid's column 0 at x, a column the
// advance of the selected font's characters; lower-left origin, y upward. A character the
// font has not is drawn from another font that has it.
void PrintJobDrawRuns(PrintJob *job, int32_t x, int32_t y, std::span<const PrintRun> runs);
bool PrintJobNewPage(PrintJob *job);
// Ends the document and hands it to the spooler; false when the spooler did not take it.
bool PrintJobEnd(PrintJob *job);
// Ends the document without handing it to the spooler: nothing of it is printed.
void PrintJobAbort(PrintJob *job);
