// The link names opened successfully of late, newest first, kept beside the record under
// "Zelvon" / "RecentPorts" (the names one a line: a name never holds a line feed) and offered
// again by the Parameters dialog.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t RECENT_PORTS_MAX = 8;

// The names, newest first; at most RECENT_PORTS_MAX.
std::vector<std::string> RecentPorts();
// A name that has just opened: it moves to the front (or joins there, the oldest going when
// there are too many). Empty names and names with control characters are not kept.
void NoteRecentPort(std::string_view name);
// Back to none (start-up, before the stored ones are read).
void ForgetRecentPorts();

struct ProfileFile;
// Reads the stored names over none; false when there are none stored.
bool ReadRecentPorts(ProfileFile *file);
// Writes the names; false when it could not.
bool WriteRecentPorts(ProfileFile *file, bool *locked = nullptr);
