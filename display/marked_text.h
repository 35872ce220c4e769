// The marked lines for printing: their size and a copy as consecutive strings.
#pragma once

#include "display/display_data.h"

#include <cstddef>

// Bytes UM_GETMARKED needs for the current mark; 0 if nothing is marked.
size_t MarkedSize(const DisplayData *d);
// Zeroes buf[0..size) and stores the marked lines untrimmed as zero-terminated strings,
// as many as fit with one more zero after them. Returns the bytes used plus 1, 0 if
// nothing is marked.
size_t GetMarked(const DisplayData *d, size_t size, char *buf);
