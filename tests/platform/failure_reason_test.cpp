// The reasons the alerts show below their first line: the usual causes worded for the user,
// with the hint that fits what failed, and everything else in English.
#include "platform/os/failure_reason.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FailureReason, TheUsualCausesSayWhatToDoForWhatFailed) {
    struct Case {
        int error;
        FailedObject object;
        const char *reason;
    };
    const Case cases[] = {
        // A serial device: the hints a user can act on.
        {EBUSY, FailedObject::Device, "Device or resource busy (another program has it open)"},
        {EACCES, FailedObject::Device, "Permission denied (is your user in the dialout group?)"},
        {ENOENT, FailedObject::Device, "No such file or directory"},
        {EPERM, FailedObject::Device,
         "Operation not permitted (is your user in the dialout group?)"},
        {ENXIO, FailedObject::Device,
         "No such device or address (no serial port answers to this name)"},
        // A file (a log, a plain file as the link): no hint about groups or ports.
        {EBUSY, FailedObject::File, "Device or resource busy"},
        {EACCES, FailedObject::File, "Permission denied"},
        {ENOENT, FailedObject::File, "No such file or directory"},
        {ENOSPC, FailedObject::File, "No space left on device"},
        {EISDIR, FailedObject::File, "Is a directory"},
        {EROFS, FailedObject::File, "Read-only file system"},
        // A socket: the program behind it.
        {ENOENT, FailedObject::Socket, "No such file or directory"},
        {EACCES, FailedObject::Socket, "Permission denied"},
        {ECONNREFUSED, FailedObject::Socket,
         "Connection refused (is the program that serves it running?)"},
        {ECONNREFUSED, FailedObject::File, "Connection refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.error) + " for object " + std::to_string(int(c.object)));
        EXPECT_EQ(FailureReason(c.error, c.object), c.reason);
    }
    EXPECT_EQ(FailureReason(ENOENT), "No such file or directory") << "a file by default";
}

TEST(FailureReason, OtherErrorsGetTheSystemsEnglishWordsNeverNothing) {
    EXPECT_EQ(FailureReason(EXDEV), "Invalid cross-device link");
    EXPECT_EQ(FailureReason(ETXTBSY, FailedObject::Device), "Text file busy");
    // A number no system error has still gets a readable line, not an empty one.
    const std::string unknown = FailureReason(99999);
    EXPECT_NE(unknown.find("99999"), std::string::npos) << unknown;
}

} // namespace
