// The program's command line: zelvon [--profile DIR] [PORT [RATE]], --help and --version, read
// before anything is opened, and what it overrides in the settings once they are loaded.
#pragma once

#include "settings/user_profile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What the command line asks of this run; empty and 0 keep the stored settings.
struct StartOptions {
    std::string profileDir; // holds the ZELVON.INI used; empty: the current directory
    std::string port;       // a link name, for this run in place of the stored one
    int32_t bitRate = 0;    // a bit rate, for this run in place of the stored one
};

enum class StartAction { Run, Help, Version, Bad };

struct ParsedStart {
    StartAction action = StartAction::Run;
    StartOptions options;
    std::string error; // for Bad: one sentence for the user, without the program's name
};

// Reads the arguments after the program's name. `isDirectory` says whether a path names a
// directory; `rateOk` whether a line can be set to a bit rate (the Parameters dialog's test).
// "--" ends the options, so a link name may begin with "-".
ParsedStart ParseStartArgs(std::span<const std::string_view> args,
                           bool (*isDirectory)(const std::string &path),
                           bool (*rateOk)(uint32_t bitsPerSecond));
// The usage text of --help, and the line below an error.
std::string StartUsage(std::string_view program);
// The line of --version.
std::string StartVersion(std::string_view version);

// The options of this run: set by the program's entry before the windows exist, read by the
// engine at start-up.
extern StartOptions g_startOptions;
// Puts the command line's port and rate into the loaded record, as the Parameters dialog
// would: they are used at once and stored with the next save of the settings.
void ApplyStartOverrides(const StartOptions &options, UserProfileStruct *profile);
