// The log file: a transcript of what the display shows, written by three threads.
#pragma once

#include <cstddef>

// Each call takes the log's lock, so no writer uses a stream that is being closed.
bool LogOpen(const char *name, bool append);
void LogClose();
bool LogIsOpen();
void LogWrite(const char *text, size_t length);
void LogWriteText(const char *text); // up to its terminating zero
// Hands what the stream holds to the file now.
void LogFlush();
