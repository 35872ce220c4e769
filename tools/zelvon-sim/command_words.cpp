// Reading a command line: its words, numbers as C and as hexadecimal, and an x command's format.
#include "tools/zelvon-sim/command_words.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> w;
    size_t i = 0;
    while ((i = line.find_first_not_of(' ', i)) != std::string::npos) {
        size_t e = line.find(' ', i);
        w.push_back(line.substr(i, e == std::string::npos ? std::string::npos : e - i));
        i = e;
    }
    return w;
}

bool ParseNumber(const std::string &s, uint64_t *value, bool hexFallback) {
    if (s.empty() || s.size() > 18)
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (*end == '\0' && errno == 0 && end != s.c_str() && s[0] != '-' && s[0] != '+') {
        *value = v;
        return true;
    }
    if (!hexFallback)
        return false;
    v = std::strtoull(s.c_str(), &end, 16);
    if (*end || end == s.c_str() || s[0] == '-' || s[0] == '+')
        return false;
    *value = v;
    return true;
}

bool ParseHex(const std::string &s, uint32_t *value) {
    if (s.empty() || s.size() > 8)
        return false;
    char *end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (*end)
        return false;
    *value = uint32_t(v);
    return true;
}

bool ReadFormat(const std::string &f, uint64_t *count, char *format, char *unit) {
    if (f.size() < 2 || f[0] != '/')
        return false;
    size_t i = 1;
    *count = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
        *count = std::min<uint64_t>(*count * 10 + uint64_t(f[i++] - '0'), kMaxDumpLength);
    if (i == 1)
        *count = 1;
    *format = i < f.size() ? f[i++] : 'x';
    *unit = i < f.size() ? f[i++] : 'w';
    return i == f.size();
}
