// The log file: a transcript of what the display shows, written by three threads.
#pragma once

#include <cstddef>
#include <string>

// Each call takes the log's lock, so no writer uses a stream that is being closed. A writer
// stuck in a write (a FIFO nobody reads) is waited for at most 2 s: then a write is dropped
// (and told as a failed write),
// an open fails and a close only turns logging off.
bool LogOpen(const char *name, bool append);
void LogClose();
bool LogIsOpen();
// The receive thread's writer: buffered, and handed to the file at least once a second while
// a flood goes on, so a crash loses at most the last second of it.
void LogWrite(const char *text, size_t length);
// The other writers' (macro output, structure dumps): up to its terminating zero, handed to
// the file at once, as their lines come one at a time.
void LogWriteText(const char *text);
// Hands what the stream holds to the file now.
void LogFlush();
// As LogFlush, but costs nothing when nothing was written since the last flush; the receive
// thread calls it whenever it has nothing more pending.
void LogFlushIfPending();
// Why the latest LogOpen failed, or why a write to the open log failed: the file's full name
// and the reason ("/home/ann/ZELVON.LOG: No space left on device"). The first failed write of
// each opened log (a full disk) also posts UM_LOGFAILED to the client; later ones are
// not told again, and logging goes on.
std::string LogFailure();
