// The receive thread: the only reader of the link, routing each chunk by the capture mode.
#pragma once

#include "platform/os/link_device.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads `link`, the handle of link number `linkNumber` (g_link.openCount as it opened), until
// a read fails or the stop flag is set; started by the link's session as the link opens. A
// link whose stream ends without being asked is marked down and reported to the engine
// (UM_LINKDROPPED); at its end the thread posts UM_RECEIVEENDED and the receive-ended event.
void ReceiveThread(LinkHandle link, uint32_t linkNumber);
// Copies n bytes leaving out NUL and carriage return, terminates with a zero byte and returns
// the count kept. `out` needs room for n + 1 bytes. With `returns`, notes where (in `out`) each
// carriage return stood that no line feed follows: a run of them, NULs between, once; one at
// the end is noted at the end, for the next chunk to decide.
size_t StripNulCr(const char *in, size_t n, char *out, std::vector<uint32_t> *returns = nullptr);
