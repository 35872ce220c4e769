// Entry point through which command dispatch hands a "*" line to the macro host.
#pragma once

#include <string>

enum MacroResult { MACRO_FINISHED, MACRO_NOT_FOUND };

// Runs the macro that a "*name args" line names, to its end, on the calling engine thread:
// the capture mode is CAPTURE_MACRO for the run and CAPTURE_NONE again afterwards. Returns
// MACRO_NOT_FOUND, having touched nothing, when no file is found for the name.
MacroResult RunMacroLine(const char *line);
// Why the latest RunMacroLine found no file, for the line below "File not found."; taken once
// (empty after that, and after a run).
std::string TakeMacroNotFoundReason();
