// The system's command processor.
#pragma once

// Runs `line` through /bin/sh -c and waits; returns its exit status (128 + signal when the
// command was killed by a signal, 127 when the shell could not be started).
int RunCommandLine(const char *line);
