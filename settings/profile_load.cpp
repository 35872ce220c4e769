// The start-up load of the settings record and the save request.
#include "settings/profile_load.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "platform/os/profile_store.h"
#include "settings/preferences.h"
#include "settings/recent_ports.h"
#include "settings/user_profile.h"

#include <utility>

// Set by the program's entry before the engine starts, read once by it.
static std::string g_profileDir;

void SetProfileDirectory(std::string_view dir) {
    g_profileDir = dir;
}

std::string ProfilePath() {
    if (g_profileDir.empty())
        return PROFILE_FILE_NAME;
    return g_profileDir + (g_profileDir.back() == '/' ? "" : "/") + PROFILE_FILE_NAME;
}

// Opened at start-up and kept until shutdown, as the engine owns it.
static ProfileHandle g_profileFile{nullptr, nullptr};

// Strictly inside the area, each comparison as for the primary screen at the origin.
static bool inside(const WindowPlacement &p, const ScreenArea &a) {
    // 64-bit sums: a crafted profile must not overflow its way into the screen.
    const int64_t left = a.x, bottom = a.y;
    const int64_t right = left + a.width, top = bottom + a.height;
    return p.x > left && p.x < right && p.y > bottom && p.y < top &&
           int64_t(p.x) + p.width < right && int64_t(p.y) + p.height < top;
}

// A zero, negative or tiny frame would come up unusable at every start.
static bool usable_size(const WindowPlacement &p) {
    return p.width >= MIN_PLACEMENT_WIDTH && p.height >= MIN_PLACEMENT_HEIGHT;
}

bool PlacementValid(const WindowPlacement &p, int32_t W, int32_t H) {
    return usable_size(p) && inside(p, ScreenArea{0, 0, W, H});
}

bool PlacementOnAScreen(const WindowPlacement &p, const ScreenArea *screens, size_t count) {
    if (!usable_size(p))
        return false;
    for (size_t i = 0; i < count; ++i)
        if (inside(p, screens[i]))
            return true;
    return false;
}

void LoadProfileAtStartup(const WindowPlacement &proposed, int32_t screenWidth,
                          int32_t screenHeight, const ScreenArea *screens, size_t screenCount) {
    UserProfileStruct defaults;
    BuildDefaultProfile(&defaults, proposed);
    g_profile = defaults;

    ResetPreferences();
    ForgetRecentPorts();
    g_profileFile = ProfileOpen(ProfilePath());
    if (!g_profileFile)
        return;
    // The preferences have a value of their own, present or not whatever the record's is.
    ReadStoredPreferences(g_profileFile.get());
    ReadRecentPorts(g_profileFile.get());
    if (!ReadStoredProfile(g_profileFile.get(), &g_profile))
        return;
    const WindowPlacement &stored = g_profile.windowPlacement;
    if (!PlacementValid(stored, screenWidth, screenHeight) &&
        !PlacementOnAScreen(stored, screens, screenCount))
        g_profile.windowPlacement = defaults.windowPlacement;
}

// Kept lines of another program that the latest saves dropped to keep the preferences
// within what is read back: the engine's alone.
static size_t g_preferenceLinesDropped = 0;

size_t TakePreferenceLinesDropped() {
    return std::exchange(g_preferenceLinesDropped, 0);
}

RequestAnswer HandleSaveSettings(Window, MsgParam) {
    // A profile that never opened has nowhere to go; the user is not told, as on any failed
    // write, except for a lock that another program holds: that the user can do something
    // about, and the settings would otherwise be lost without a word.
    bool locked = false;
    size_t dropped = 0;
    if (g_profileFile && WriteStoredProfile(g_profileFile.get(), g_profile, &locked))
        WriteStoredPreferences(g_profileFile.get(), &locked, &dropped) &&
            WriteRecentPorts(g_profileFile.get(), &locked);
    g_preferenceLinesDropped += dropped;
    if (locked)
        PostMsg(g_app.engine, UM_SAVEFAILED);
    return AnswerNow(0);
}

void CloseProfile() {
    g_profileFile.reset();
}

bool ProfileIsOpen() {
    return g_profileFile != nullptr;
}
