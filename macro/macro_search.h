// Finding the file a macro name stands for: the current directory first, then each directory
// of PATH, then the folder of the macros shipped with Zelvon; in each, the bare name, then the
// name with a macro extension.
#pragma once

#include <string>

// The extensions tried after the bare name, in order.
inline constexpr const char *kMacroExtensions[] = {".CMD", ".cmd", ".rexx"};

// The path of the macro file for `name`, or "" when there is none. `pathVariable` is the
// value of PATH, or null when it is not set: its directories are separated by ":", an empty
// one means the current directory, and one trailing "/" of a directory is dropped. A name
// that holds a "/" is a path of its own (from the current directory unless it starts with
// "/"), as a shell takes it, and is not looked for along PATH nor in `shippedDir`, the folder
// searched last (none when empty). Only regular files that can be opened for reading count.
std::string FindMacroFile(const std::string &name, const char *pathVariable,
                          const std::string &shippedDir);
