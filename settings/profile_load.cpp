// The start-up load of the settings record and the save request.
#include "settings/profile_load.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "platform/profile_store.h"
#include "settings/user_profile.h"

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

RequestAnswer HandleSaveSettings(Window, MsgParam) {
    // A profile that never opened has nowhere to go; the user is not told, as on any failed
    // write.
    if (g_profileFile)
        WriteStoredProfile(g_profileFile.get(), g_profile);
    return AnswerNow(0);
}

void CloseProfile() {
    g_profileFile.reset();
}

bool ProfileIsOpen() {
    return g_profileFile != nullptr;
}
