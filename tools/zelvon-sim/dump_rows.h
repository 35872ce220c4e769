// The pieces every dialect's dump rows are made of: formatted text, a row's bytes, their hex.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// printf into a string (of at most 511 characters).
std::string Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

using ByteReader = bool (*)(uint64_t address, uint8_t *v);
// Up to `count` bytes from `address` on, as `read` finds them; fewer when it finds nothing at
// one, which is then at address + the size returned.
std::vector<uint8_t> ReadBytes(uint64_t address, uint64_t count, ByteReader read);

// Each byte through `byteFormat` ("%02x ", " 0x%02x"), one after the other.
std::string HexBytes(std::span<const uint8_t> bytes, const char *byteFormat);
// The byte as a dump's character column shows it: itself when printable, else a dot.
char Printable(uint8_t v);
// The character column of `bytes`.
std::string PrintableChars(std::span<const uint8_t> bytes);
