// The recent link names: noted by the engine as links open, listed by the Parameters dialog on
// the user-interface thread, stored with the settings.
#include "settings/recent_ports.h"

#include "platform/os/profile_store.h"

#include <algorithm>
#include <mutex>

static constexpr const char *APP_NAME = "Zelvon";
static constexpr const char *KEY_NAME = "RecentPorts";
// Eight names of at most 259 characters and their line feeds, with room to spare.
static constexpr uint32_t kStoredMax = 4096;

namespace {
struct Recent {
    std::mutex lock;
    std::vector<std::string> names;
};
Recent g_recent;

bool keepable(std::string_view name) {
    return !name.empty() && name.size() < 260 && std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20;
    });
}

// Under the lock.
void note(std::vector<std::string> &names, std::string_view name) {
    if (!keepable(name))
        return;
    std::erase(names, name);
    names.insert(names.begin(), std::string(name));
    if (names.size() > RECENT_PORTS_MAX)
        names.resize(RECENT_PORTS_MAX);
}
} // namespace

std::vector<std::string> RecentPorts() {
    std::lock_guard lock(g_recent.lock);
    return g_recent.names;
}

void NoteRecentPort(std::string_view name) {
    std::lock_guard lock(g_recent.lock);
    note(g_recent.names, name);
}

void ForgetRecentPorts() {
    std::lock_guard lock(g_recent.lock);
    g_recent.names.clear();
}

bool ReadRecentPorts(ProfileFile *file) {
    uint32_t size = 0;
    if (!file || !ProfileQuerySize(file, APP_NAME, KEY_NAME, &size))
        return false;
    std::string text(std::min(size, kStoredMax), '\0');
    text.resize(ProfileRead(file, APP_NAME, KEY_NAME, text.data(), uint32_t(text.size())));
    std::vector<std::string> names;
    // Stored newest first: noting them from the oldest keeps that order.
    std::vector<std::string_view> lines;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        note(names, *it);
    std::lock_guard lock(g_recent.lock);
    g_recent.names = std::move(names);
    return true;
}

bool WriteRecentPorts(ProfileFile *file, bool *locked) {
    std::string text;
    for (const std::string &name : RecentPorts())
        text += name + "\n";
    return file &&
           ProfileWrite(file, APP_NAME, KEY_NAME, text.data(), uint32_t(text.size()), locked);
}
