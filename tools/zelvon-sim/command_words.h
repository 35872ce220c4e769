// Reading a command line: its words, numbers as C and as hexadecimal, and an x command's format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The most bytes one dump command shows; a larger count is cut to it.
inline constexpr uint32_t kMaxDumpLength = 0x100000;

// The blank-separated words of a line.
std::vector<std::string> Words(const std::string &line);

// A number as C reads it (0x hexadecimal, a leading 0 octal, else decimal) that must be
// whole; with `hexFallback`, a word of hexadecimal digits too, as kdb reads one.
bool ParseNumber(const std::string &s, uint64_t *value, bool hexFallback);
// Up to eight hexadecimal digits and nothing else.
bool ParseHex(const std::string &s, uint32_t *value);

// "/36xb": the count, the format and the unit of QEMU's and gdb's x commands; the count is 1
// when none is given, the format x and the unit w when they are left out.
bool ReadFormat(const std::string &f, uint64_t *count, char *format, char *unit);
