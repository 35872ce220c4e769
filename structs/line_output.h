// Where structure formatting puts its lines: the display (and the log), or, by the capture
// mode in force, the capture queue of a running macro.
#pragma once

// How a line is written to the log: as it is ("%s"), or followed by a line feed ("%s\n").
enum class LogFormat { AsIs, NewLine };

// To the display and, while a log file is open, to the log, whatever the capture mode.
void ShowLine(const char *text, LogFormat log);
// By the capture mode: display and log (none), the capture queue (macro), dropped (dump).
void EmitLine(const char *text, LogFormat log);
