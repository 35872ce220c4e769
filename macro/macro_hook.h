// Entry point through which command dispatch hands a "*" line to the macro host.
#pragma once

enum MacroResult { MACRO_FINISHED, MACRO_NOT_FOUND };

// Runs the macro that a "*name args" line names, to its end, on the calling engine thread.
MacroResult RunMacroLine(const char *line);
