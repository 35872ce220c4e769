// The keyed store of byte values kept in a profile file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct ProfileFile;
using ProfileHandle = std::unique_ptr<ProfileFile, void (*)(ProfileFile *)>;

// Opens the profile, creating an empty file when there is none; null when it cannot be used
// at all (an empty name, a directory, a place where no file can be created).
ProfileHandle ProfileOpen(const std::string &path);
// Size of the value under app/key; false when there is no value of the byte-value kind.
bool ProfileQuerySize(ProfileFile *p, const char *app, const char *key, uint32_t *size);
// Copies at most `max` bytes of the value; returns the bytes copied.
uint32_t ProfileRead(ProfileFile *p, const char *app, const char *key, void *buf, uint32_t max);
// Writes the value and commits the file atomically; false when it could not be written.
// The file's lock (the profile file's name plus ".lock") is waited for at most about 2 s;
// a lock whose owner has ended, or that is older than 30 s, is taken over. A lock that cannot
// be taken leaves the file as it was and sets *locked.
bool ProfileWrite(ProfileFile *p, const char *app, const char *key, const void *data, uint32_t size,
                  bool *locked = nullptr);
