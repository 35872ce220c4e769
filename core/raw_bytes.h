// The bytes of the link as they were read, before any filter (escape sequences, NULs and
// carriage returns, line times, the capture modes), for the hex view: the newest
// RAW_BYTES_SIZE of them, each at its offset in the stream since the program started.
// Written by the receive thread, read on the user-interface thread.
#pragma once

#include "platform/ui/window.h"

#include <cstddef>
#include <cstdint>

constexpr size_t RAW_BYTES_SIZE = size_t(4) << 20;

// The receive thread, after every read.
void KeepRawBytes(const void *data, size_t n);
// The offset of the oldest byte kept, and of the byte after the newest: end - begin is at most
// RAW_BYTES_SIZE.
uint64_t RawBytesBegin();
uint64_t RawBytesEnd();
// Copies at most `max` bytes from offset `from` on (from the oldest kept byte when `from` is
// older), and says in *at where they begin. Returns the count.
size_t ReadRawBytes(uint64_t from, uint8_t *out, size_t max, uint64_t *at);

// While `w` watches, the first bytes kept after each RawBytesSeen (or the watch's start) post
// it `msg` once; 0 stops the watch.
void WatchRawBytes(Window w, Msg msg);
// The watcher is reading what was kept: the next bytes post again.
void RawBytesSeen();
