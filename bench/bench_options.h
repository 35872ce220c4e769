// A benchmark program's command line: its usage text on request and on a mistake.
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>

// Reads the arguments into *opt with `parse`. "--help" or "-h" anywhere prints `usage` to
// stdout and gives the exit status 0; arguments `parse` refuses print it to stderr and give 2;
// nothing when the program is to run.
template <class Options>
std::optional<int> ReadOptions(int argc, char **argv, const char *usage,
                               bool (*parse)(int, char **, Options *), Options *opt) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(usage, stdout);
            return 0;
        }
    if (!parse(argc, argv, opt)) {
        std::fputs(usage, stderr);
        return 2;
    }
    return std::nullopt;
}
