// The settings record, stored byte for byte as the profile value "Zelvon" / "UserProfileStruct".
#pragma once

#include <cstddef>
#include <cstdint>

struct FunctionKeyEntry {
    char text[100];
    uint32_t submitWithEnter;
};
static_assert(sizeof(FunctionKeyEntry) == 104);

struct WindowPlacement {
    uint32_t flags; // 0x0400 minimized, 0x0800 maximized
    int32_t height;
    int32_t width;
    int32_t y; // bottom edge, from the bottom of the screen
    int32_t x;
    uint32_t insertBehind;
    uint32_t window;
    uint32_t reserved[2];
};
static_assert(sizeof(WindowPlacement) == 36);

constexpr uint32_t STRUCT_FORMATTING_ENABLED = 0x01;
constexpr uint32_t USE_LISTING_PARSER = 0x10;
constexpr int FUNCTION_KEY_COUNT = 48;
constexpr uint32_t PROFILE_RECORD_SIZE = 6972;

struct UserProfileStruct {
    uint32_t reserved0[2];
    uint32_t recordSize;
    uint32_t minSavedCommandLength;
    int32_t baudRate; // a full 32-bit number, so 115200 survives
    int32_t dataBits;
    int32_t stopBits;
    int32_t parity;
    int32_t integerSize;
    uint32_t structFlags;
    int32_t displayFontSize;
    char portName[260];
    char reservedText1[260];
    char reservedText2[260];
    char reservedText3[260];
    char logFileName[260];
    FunctionKeyEntry functionKeys[FUNCTION_KEY_COUNT];
    WindowPlacement windowPlacement;
    int32_t comTimeout;        // 10 ms units
    int32_t comSpecialTimeout; // 10 ms units
    int32_t bufferLength;
    char delimiters[32];
    char makeCommand[260];
    char makeOutputFile[260];
    int32_t printFontSize;
    char printQueueName[32];
};

static_assert(sizeof(UserProfileStruct) == PROFILE_RECORD_SIZE);
static_assert(offsetof(UserProfileStruct, recordSize) == 8);
static_assert(offsetof(UserProfileStruct, minSavedCommandLength) == 12);
static_assert(offsetof(UserProfileStruct, baudRate) == 16);
static_assert(offsetof(UserProfileStruct, dataBits) == 20);
static_assert(offsetof(UserProfileStruct, stopBits) == 24);
static_assert(offsetof(UserProfileStruct, parity) == 28);
static_assert(offsetof(UserProfileStruct, integerSize) == 32);
static_assert(offsetof(UserProfileStruct, structFlags) == 36);
static_assert(offsetof(UserProfileStruct, displayFontSize) == 40);
static_assert(offsetof(UserProfileStruct, portName) == 44);
static_assert(offsetof(UserProfileStruct, reservedText1) == 304);
static_assert(offsetof(UserProfileStruct, reservedText2) == 564);
static_assert(offsetof(UserProfileStruct, reservedText3) == 824);
static_assert(offsetof(UserProfileStruct, logFileName) == 1084);
static_assert(offsetof(UserProfileStruct, functionKeys) == 1344);
static_assert(offsetof(UserProfileStruct, windowPlacement) == 6336);
static_assert(offsetof(UserProfileStruct, comTimeout) == 6372);
static_assert(offsetof(UserProfileStruct, comSpecialTimeout) == 6376);
static_assert(offsetof(UserProfileStruct, bufferLength) == 6380);
static_assert(offsetof(UserProfileStruct, delimiters) == 6384);
static_assert(offsetof(UserProfileStruct, makeCommand) == 6416);
static_assert(offsetof(UserProfileStruct, makeOutputFile) == 6676);
static_assert(offsetof(UserProfileStruct, printFontSize) == 6936);
static_assert(offsetof(UserProfileStruct, printQueueName) == 6940);

// The live settings record, read and written in place by all three threads.
extern UserProfileStruct g_profile;
// Hands the read time-outs and read length of g_profile to the link, which reads them on
// other threads; every writer of those fields calls it.
void PublishLineSettings();

// The nine entries the function-key dialog does not let the user edit.
constexpr int RESERVED_FUNCTION_KEYS[] = {0, 9, 39, 40, 42, 43, 44, 45, 46};
bool IsReservedFunctionKey(int index);

// The built-in defaults, with `placement` as the window system proposes it.
void BuildDefaultProfile(UserProfileStruct *p, const WindowPlacement &placement);

struct ProfileFile;
// Reads the value stored under "Zelvon" / "UserProfileStruct" over `p`: a shorter value
// replaces only its first bytes, a longer one is cut at the record's size. False when the
// profile holds no such value (then `p` is untouched).
bool ReadStoredProfile(ProfileFile *file, UserProfileStruct *p);
// Writes the whole record under "Zelvon" / "UserProfileStruct"; false when it failed, with
// *locked set when the profile's lock could not be taken.
bool WriteStoredProfile(ProfileFile *file, const UserProfileStruct &p, bool *locked = nullptr);
