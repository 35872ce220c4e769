// The command line that Enter hands from the client to the engine with its UM_SENDLINE.
#pragma once

#include <cstddef>

// One line of work text, as the engine reads it: 399 characters and the terminating zero.
inline constexpr size_t kEntryLineSize = 400;

// On the user-interface thread, just before UM_SENDLINE (mp2 0) is posted: the entry field's
// text is copied for the engine, so the engine need not wait on this thread to read it. The
// client refuses input until the request is answered, so the text cannot change meanwhile.
void HandOverEntryLine();
// Right after that post: empties the entry field, as the engine's read of it would; the field
// is shown emptied with the next paint of the output (the echo), or soon when none comes.
void ClearEntryLine();
// On the engine thread: the line handed over with this request, or else the entry field's
// text as it is now; either way the entry field is empty afterwards. Copies at most
// size - 1 bytes and a terminating zero; returns the count.
size_t TakeEntryLine(char *buf, size_t size);
