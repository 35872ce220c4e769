// The reason texts of system errors, as the alerts show them below their first line.
#include "platform/os/failure_reason.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace {

struct Reason {
    int error;
    const char *text;
    const char *deviceHint; // null: the same for every object
    const char *socketHint;
};

// The common causes, worded here so they read the same in every locale; a user who sees
// them can act on the hint without looking anything up.
constexpr Reason kReasons[] = {
    {ENOENT, "No such file or directory", nullptr, nullptr},
    {EBUSY, "Device or resource busy", " (another program has it open)", nullptr},
    {EACCES, "Permission denied", " (is your user in the dialout group?)", nullptr},
    {EPERM, "Operation not permitted", " (is your user in the dialout group?)", nullptr},
    {ENOSPC, "No space left on device", nullptr, nullptr},
    {EDQUOT, "Disk quota exceeded", nullptr, nullptr},
    {EROFS, "Read-only file system", nullptr, nullptr},
    {EISDIR, "Is a directory", nullptr, nullptr},
    {ENOTDIR, "Not a directory", nullptr, nullptr},
    {ENAMETOOLONG, "File name too long", nullptr, nullptr},
    {ELOOP, "Too many levels of symbolic links", nullptr, nullptr},
    {EIO, "Input/output error", " (no serial port answers to this name)", nullptr},
    {ENXIO, "No such device or address", " (no serial port answers to this name)", nullptr},
    {ENODEV, "No such device", " (no serial port answers to this name)", nullptr},
    {ECONNREFUSED, "Connection refused", nullptr, " (is the program that serves it running?)"},
    {ETIMEDOUT, "Connection timed out", nullptr, nullptr},
    {EHOSTUNREACH, "No route to host", nullptr, nullptr},
    {ENETUNREACH, "Network is unreachable", nullptr, nullptr},
    {EPIPE, "Broken pipe (nobody reads it any more)", nullptr, nullptr},
    {EMFILE, "Too many open files", nullptr, nullptr},
};

// Errors without a text of ours: the C library's English words, not the user's locale, so
// an alert does not mix two languages.
std::string systemText(int error) {
    locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::string text = c ? ::strerror_l(error, c) : std::strerror(error);
    if (c)
        ::freelocale(c);
    return text;
}

} // namespace

std::string FailureReason(int error, FailedObject object) {
    for (const Reason &r : kReasons) {
        if (r.error != error)
            continue;
        const char *hint = object == FailedObject::Device   ? r.deviceHint
                           : object == FailedObject::Socket ? r.socketHint
                                                            : nullptr;
        return std::string(r.text) + (hint ? hint : "");
    }
    return systemText(error);
}
