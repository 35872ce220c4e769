// Loading the settings record at start-up and saving it on request (engine thread).
#pragma once

#include "core/engine_request.h"
#include "platform/ui/frame.h"
#include "settings/user_profile.h"

#include <cstdint>
#include <string>
#include <string_view>

// The profile file, in the current directory unless the command line named another.
constexpr const char *PROFILE_FILE_NAME = "ZELVON.INI";
// The directory whose ZELVON.INI start-up opens (before it runs); empty: the current one.
void SetProfileDirectory(std::string_view dir);
// The profile file start-up opens: ZELVON.INI in that directory.
std::string ProfilePath();

// Fills g_profile and the preferences with the defaults (placement `proposed`), opens
// ZELVON.INI and keeps it open, takes the stored preferences, then the stored record over its
// defaults: a shorter value replaces only its first bytes, a
// longer one is cut at the record's size. A stored placement that is too small to use or
// not wholly inside the screen (W x H, or one of the `screens` beside it) is replaced by
// `proposed`.
void LoadProfileAtStartup(const WindowPlacement &proposed, int32_t screenWidth,
                          int32_t screenHeight, const ScreenArea *screens = nullptr,
                          size_t screenCount = 0);
// The smallest frame that still has room for the menu bar, a few rows of output and the
// command entry field.
constexpr int32_t MIN_PLACEMENT_WIDTH = 200, MIN_PLACEMENT_HEIGHT = 150;
// True when the frame is at least the usable minimum and lies strictly inside a W x H screen:
// 0 < x, 0 < y, x + width < W and y + height < H.
bool PlacementValid(const WindowPlacement &p, int32_t W, int32_t H);
// The same for any of the given screens.
bool PlacementOnAScreen(const WindowPlacement &p, const ScreenArea *screens, size_t count);
// UM_SAVESETTINGS: writes the whole record and then the preferences (not when the profile never
// opened; a failed write is not reported, except that a lock another program holds raises
// UM_SAVEFAILED). Answers 0.
RequestAnswer HandleSaveSettings(Window requester, MsgParam);
// How many kept lines of another program the saves since the last call dropped so that the
// stored preferences stay within the size that is read back.
size_t TakePreferenceLinesDropped();
// Closes the profile kept open since start-up (shutdown, after the last save).
void CloseProfile();
// Whether the profile file opened at start-up.
bool ProfileIsOpen();
