// Process start and the user-interface shutdown; returns the process's exit code.
#pragma once

#include <string>

int RunZelvon();
// The three window classes, registered before any window exists.
void RegisterZelvonClasses();
// Searches the current directory, then DPATH, then the installed data directory, and last,
// for a program run from its build tree, the source tree's resources.
std::string FindHelpFile(const char *name);
// Loads the help file; when it cannot, says "Can't find ZELVON.HLP." (an alert owned by the
// desktop) and the program goes on without help.
bool StartHelp(const std::string &path);
