// Help panels of the help file, by the window or dialog they belong to (help table 3).
#pragma once

#include <cstdint>

enum HelpPanel : uint32_t {
    HELP_MAIN = 372,              // the frame
    HELP_TERMINAL_SETTINGS = 371, // dialog 310
    HELP_FUNCTION_KEYS = 370,     // dialog 399
    HELP_STRUCT_LIST = 369,       // dialog 339
    HELP_HFILES = 368,            // dialog 329
    HELP_HEURISTICS = 467,        // dialog 462
    HELP_PREFERENCES = 480,       // dialog 480
    HELP_SYSRQ = 500,             // dialog 500
};
