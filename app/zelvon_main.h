// Process start and the user-interface shutdown; returns the process's exit code.
#pragma once

#include <string>

int RunZelvon();
// Searches the current directory, then DPATH, then the installed data directory.
std::string FindHelpFile(const char *name);
