// PrintText: renders the lines of a print buffer on the current print queue.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

enum : uint32_t {
    PRINT_DONE = 0,           // printed, or stopped by the cancel flag
    PRINT_QUEUE_MISSING = 2,  // no print queue
    PRINT_OPEN_FAILED = 3,    // the printer device could not be opened
    PRINT_CONTEXT_FAILED = 4, // no drawing context on it
    PRINT_REFUSED = 5,        // drawn, but the spooler did not take the job
};

// Set by the Print dialog's Cancel on the user-interface thread; read before each line.
extern std::atomic<uint32_t> g_printCancel;
// Lines drawn by the job now running or last run, for progress and tests.
extern std::atomic<uint32_t> g_printedLines;

// Prints `buffer` (`size` bytes: zero-terminated lines, each with its line feed, ended by an
// empty string) as the job "Zelvon", each line's characters read in the encoding in force (as
// PrintedRuns reads them). Lines of any length are drawn whole: what is wider than the page
// runs off its right edge, as for any line wider than the page.
uint32_t PrintText(char *buffer, size_t size);
