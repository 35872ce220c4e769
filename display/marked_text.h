// The marked lines for printing: their size and a copy as consecutive strings.
#pragma once

#include "display/marks.h"
#include "display/scrollback.h"

#include <cstddef>
#include <span>

// Bytes GetMarked needs for the current mark; 0 if nothing is marked.
size_t MarkedSize(const DisplayMarks &m, const Scrollback &ring);
// Zeroes the buffer and stores the marked lines untrimmed as zero-terminated strings, as many
// as fit with one more zero after them. Returns the bytes used plus 1, 0 if nothing is marked.
size_t GetMarked(const DisplayMarks &m, const Scrollback &ring, std::span<char> buf);
