// Why an open or a write failed, told in the user's terms for the alerts that report it.
#pragma once

#include <string>

// What the failing operation was working on; some reasons come with a hint that only makes
// sense for one kind (the dialout group for a serial device).
enum class FailedObject { File, Device, Socket };

// The reason for the system error `error` (an errno value, as <cerrno> names them), in
// English whatever the locale, with a hint where the usual cause is known:
// "Device or resource busy (another program has it open)" for EBUSY on a device.
std::string FailureReason(int error, FailedObject object = FailedObject::File);
