// Waiting for a child process to have become the program it was started as.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace testkit {

// Until a child's image is `program` (at most 5 s): between its fork and its exec it is still
// this test, and a lock that names it as `program` would then be taken as stale.
inline bool WaitForProgram(int pid, const std::string &program) {
    const std::filesystem::path exe = "/proc/" + std::to_string(pid) + "/exe";
    for (int i = 0; i < 500; ++i) {
        std::error_code ec;
        if (std::filesystem::read_symlink(exe, ec).filename() == program)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace testkit
