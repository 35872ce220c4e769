// Loading the settings record at start-up and saving it on request (engine thread).
#pragma once

#include "platform/window.h"
#include "settings/user_profile.h"

#include <cstdint>

// The profile file, in the current directory.
constexpr const char *PROFILE_FILE_NAME = "ZELVON.INI";

// Fills g_profile with the defaults (placement `proposed`), opens ZELVON.INI and keeps it open,
// then takes the stored value over them: a shorter value replaces only its first bytes, a
// longer one is cut at the record's size. A stored placement that is not wholly inside the
// screen is replaced by `proposed`.
void LoadProfileAtStartup(const WindowPlacement &proposed, int32_t screenWidth,
                          int32_t screenHeight);
// True when the frame lies strictly inside a W x H screen: 0 < x, 0 < y, x + width < W and
// y + height < H.
bool PlacementValid(const WindowPlacement &p, int32_t W, int32_t H);
// UM_SAVESETTINGS: writes the whole record (not when the profile never opened; a failed write
// is not reported, except that a lock another program holds raises UM_SAVEFAILED), then
// answers the requester with UM_DONE.
void HandleSaveSettings(Window requester);
// Closes the profile kept open since start-up (shutdown, after the last save).
void CloseProfile();
// Whether the profile file opened at start-up.
bool ProfileIsOpen();
