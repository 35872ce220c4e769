// The log stream and the one lock that serialises its writers with open and close.
#include "output/log_file.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

static std::mutex g_logLock;
static FILE *g_log = nullptr;
static std::atomic<bool> g_logOpen{false}; // lets writers skip the lock while logging is off

bool LogOpen(const char *name, bool append) {
    std::lock_guard lock(g_logLock);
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
    g_logOpen = g_log != nullptr;
    return g_log != nullptr;
}

void LogClose() {
    std::lock_guard lock(g_logLock);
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
    std::lock_guard lock(g_logLock);
    if (g_log)
        std::fwrite(text, 1, length, g_log);
}

void LogWriteText(const char *text) {
    LogWrite(text, std::strlen(text));
}

void LogFlush() {
    if (!g_logOpen.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(g_logLock);
    if (g_log)
        std::fflush(g_log);
}
