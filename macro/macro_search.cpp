// The macro file search of a "*name" command line.
#include "macro/macro_search.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

static bool is_macro_file(const std::string &path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    // Opened and closed at once: only whether it can be read matters here.
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// The bare path, then the path with each extension.
static std::string find_with_extensions(const std::string &path) {
    if (is_macro_file(path))
        return path;
    for (const char *ext : kMacroExtensions)
        if (is_macro_file(path + ext))
            return path + ext;
    return {};
}

// `name` in `dir`: an empty directory is the current one, and the root keeps its one "/".
static std::string find_in(std::string dir, const std::string &name) {
    if (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return find_with_extensions(dir.empty()  ? "./" + name
                                : dir == "/" ? "/" + name
                                             : dir + "/" + name);
}

std::string FindMacroFile(const std::string &name, const char *pathVariable,
                          const std::string &shippedDir) {
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return find_with_extensions(name);
    std::string list = ".";
    if (pathVariable)
        list += std::string(":") + pathVariable;
    for (size_t start = 0;;) {
        size_t end = list.find(':', start);
        std::string found =
            find_in(list.substr(start, end == std::string::npos ? end : end - start), name);
        if (!found.empty())
            return found;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Only a folder that is named: an empty one would be the current directory again.
    return shippedDir.empty() ? std::string() : find_in(shippedDir, name);
}
