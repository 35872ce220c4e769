// The start-up load of the settings record and the save request.
#include "settings/profile_load.h"

#include "app/app_state.h"
#include "app/client_messages.h"
#include "app/engine_messages.h"
#include "platform/profile_store.h"

// Opened at start-up and kept until shutdown, as the engine owns it.
static ProfileHandle g_profileFile{nullptr, nullptr};

bool PlacementValid(const WindowPlacement &p, int32_t W, int32_t H) {
    // 64-bit sums: a crafted profile must not overflow its way into the screen.
    const int64_t right = int64_t(p.x) + p.width;
    const int64_t top = int64_t(p.y) + p.height;
    return p.x > 0 && p.x < W && p.y > 0 && p.y < H && right < W && top < H;
}

void LoadProfileAtStartup(const WindowPlacement &proposed, int32_t screenWidth,
                          int32_t screenHeight) {
    UserProfileStruct defaults;
    BuildDefaultProfile(&defaults, proposed);
    g_profile = defaults;

    g_profileFile = ProfileOpen(PROFILE_FILE_NAME);
    if (!g_profileFile)
        return;
    if (!ReadStoredProfile(g_profileFile.get(), &g_profile))
        return;
    if (!PlacementValid(g_profile.windowPlacement, screenWidth, screenHeight))
        g_profile.windowPlacement = defaults.windowPlacement;
}

void HandleSaveSettings(Window requester) {
    // A profile that never opened has nowhere to go; the user is not told, as on any failed
    // write, except for a lock that another program holds: that the user can do something
    // about, and the settings would otherwise be lost without a word.
    bool locked = false;
    if (g_profileFile)
        WriteStoredProfile(g_profileFile.get(), g_profile, &locked);
    if (locked)
        PostMsg(g_app.engine, UM_SAVEFAILED);
    if (requester)
        PostMsg(requester, UM_DONE, UM_SAVESETTINGS, 0);
}

void CloseProfile() {
    g_profileFile.reset();
}

bool ProfileIsOpen() {
    return g_profileFile != nullptr;
}
