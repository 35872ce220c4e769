// The log stream and the one lock that serialises its writers with open and close; nobody
// waits for that lock without limit.
#include "core/log_file.h"

#include "platform/thread.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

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
    if (g_log)
        std::fflush(g_log);
}

bool LogOpen(const char *name, bool append) {
    auto lock = take_lock();
    if (!lock.owns_lock())
        return false; // the old stream is stuck in a write: no new one behind it
    if (g_log) {
        std::fclose(g_log);
        g_log = nullptr;
        g_logOpen = false;
    }
    if (!name || !*name)
        return false;
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec))
        return false;
    // Binary mode: the file holds exactly the bytes shown, with LF line ends.
    g_log = std::fopen(name, append ? "ab" : "wb");
    g_lastFlush = std::chrono::steady_clock::now();
    g_unflushed = false;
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
    if (g_log)
        std::fclose(g_log);
    g_log = nullptr;
    g_logOpen = false;
}

bool LogIsOpen() {
    return g_logOpen.load();
}

void LogWrite(const char *text, size_t length) {
    if (!g_logOpen.load(std::memory_order_relaxed))
        return;
    auto lock = take_lock();
    if (!lock.owns_lock() || !g_log)
        return;
    std::fwrite(text, 1, length, g_log);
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
