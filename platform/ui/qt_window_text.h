// Private to the window layer: the Latin-1 texts of windows and controls, copied out to callers.
#pragma once

#include <cstddef>

class QString;

// Copies Latin-1 text and a terminating zero into buf of `size` bytes; returns the bytes copied.
size_t CopyOut(const QString &text, char *buf, size_t size);
