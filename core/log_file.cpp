// The log stream and the one lock that serialises its writers with open and close; nobody
// waits for that lock without limit.
#include "core/log_file.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "platform/os/failure_reason.h"
#include "platform/os/thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

static Mutex g_logLock;
static FILE *g_log = nullptr;
static std::atomic<bool> g_logOpen{false}; // lets writers skip the lock while logging is off
// Written since the last flush; lets the receive thread's idle flush skip the lock.
static std::atomic<bool> g_unflushed{false};
static std::chrono::steady_clock::time_point g_lastFlush; // under g_logLock
static constexpr auto kFlushInterval = std::chrono::seconds(1);
// A writer can hold the lock without end, blocked in a write to a FIFO nobody reads; nobody
// else waits longer than this for it (the engine's close must still save the settings).
static constexpr auto kLockWait = std::chrono::milliseconds(2000);

// The open log's full name and the latest failure, for the alerts. Taken after g_logLock when
// both are held, and by a writer that could not get g_logLock at all.
static std::mutex g_failureLock;
static std::string g_logPath;
static std::string g_failure;
// A failed write of the open log has been told; the next open clears it.
static std::atomic<bool> g_writeFailureTold{false};

static std::string full_name(const char *name) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(name, ec);
    return ec ? std::string(name) : p.lexically_normal().string();
}

static void set_failure(std::string text) {
    std::lock_guard lock(g_failureLock);
    g_failure = std::move(text);
}

// A write that failed is told once per opened log, so a full disk gives one alert rather
// than one per line, and none of them is dropped silently.
static void write_failed(const std::string &reason) {
    if (g_writeFailureTold.exchange(true))
        return;
    {
        std::lock_guard lock(g_failureLock);
        g_failure = g_logPath + ": " + reason;
    }
    if (Window client = g_app.client)
        PostMsg(client, UM_LOGFAILED);
}

// Caller holds g_logLock, right after a stream call that failed with `error`.
static void stream_failed(int error) {
    if (g_log)
        std::clearerr(g_log);
    write_failed(FailureReason(error ? error : EIO));
}

// Takes the log's lock within kLockWait; check owns_lock().
static std::unique_lock<Mutex> take_lock() {
    std::unique_lock lock(g_logLock, std::defer_lock);
    lock.try_lock_for(kLockWait);
    return lock;
}

// Caller holds g_logLock.
static void flush_locked() {
    g_unflushed = false;
    g_lastFlush = std::chrono::steady_clock::now();
    errno = 0;
    if (g_log && std::fflush(g_log) != 0)
        stream_failed(errno);
}

// Caller holds g_logLock; closing writes what the stream still holds, which can fail too.
static void close_locked() {
    errno = 0;
    if (g_log && std::fclose(g_log) != 0) {
        g_log = nullptr;
        write_failed(FailureReason(errno ? errno : EIO));
    }
    g_log = nullptr;
    g_logOpen = false;
}

bool LogOpen(const char *name, bool append) {
    const std::string path = name && *name ? full_name(name) : std::string();
    auto lock = take_lock();
    if (!lock.owns_lock()) {
        // The old stream is stuck in a write: no new one behind it.
        set_failure(path + ": the log file before it is still stuck in a write that does not "
                           "finish (a pipe nobody reads?)");
        return false;
    }
    if (g_log)
        close_locked();
    if (path.empty()) {
        set_failure("No log file name is set");
        return false;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
        set_failure(path + ": " + FailureReason(EISDIR));
        return false;
    }
    // Binary mode: the file holds exactly the bytes shown, with LF line ends.
    errno = 0;
    g_log = std::fopen(name, append ? "ab" : "wb");
    const int error = errno;
    g_lastFlush = std::chrono::steady_clock::now();
    g_unflushed = false;
    {
        std::lock_guard failure(g_failureLock);
        g_logPath = path;
        g_failure = g_log ? std::string() : path + ": " + FailureReason(error ? error : EIO);
    }
    g_writeFailureTold = false;
    g_logOpen = g_log != nullptr;
    return g_log != nullptr;
}

void LogClose() {
    auto lock = take_lock();
    if (!lock.owns_lock()) {
        // Left to the writer stuck in it; logging is off, and the next open closes it.
        g_logOpen = false;
        return;
    }
    close_locked();
}

bool LogIsOpen() {
    return g_logOpen.load();
}

void LogWrite(const char *text, size_t length) {
    if (!g_logOpen.load(std::memory_order_relaxed))
        return;
    auto lock = take_lock();
    if (!lock.owns_lock()) {
        write_failed("a write has not finished for 2 seconds (a pipe nobody reads?), so this "
                     "text is not in the file");
        return;
    }
    if (!g_log)
        return;
    errno = 0;
    if (std::fwrite(text, 1, length, g_log) < length)
        stream_failed(errno);
    g_unflushed = true;
    if (std::chrono::steady_clock::now() - g_lastFlush >= kFlushInterval)
        flush_locked();
}

void LogWriteText(const char *text) {
    LogWrite(text, std::strlen(text));
    LogFlushIfPending();
}

void LogFlush() {
    if (!g_logOpen.load(std::memory_order_relaxed))
        return;
    if (auto lock = take_lock(); lock.owns_lock())
        flush_locked();
}

void LogFlushIfPending() {
    if (g_unflushed.load(std::memory_order_relaxed))
        LogFlush();
}

std::string LogFailure() {
    std::lock_guard lock(g_failureLock);
    return g_failure;
}
