// The receive thread: the only reader of the link, routing each chunk by the capture mode.
#pragma once

#include <cstddef>

// Reads the link until a read fails or the stop flag is set; started by UM_OPENLINK.
void ReceiveThread();
// Copies n bytes leaving out NUL and carriage return, terminates with a zero byte and returns
// the count kept. `out` needs room for n + 1 bytes.
size_t StripNulCr(const char *in, size_t n, char *out);
