// The settings record's built-in defaults, its reserved function keys and its stored value.
#include "settings/user_profile.h"

#include "core/link_state.h"
#include "platform/os/profile_store.h"

#include <algorithm>
#include <cstring>

// Holds the live settings record and moves it between built-in defaults, memory and the profile
// file. The record is stored as raw bytes under one key, so its layout is also the stored format.
// Defaults have to be built before the stored value is read over them, because a short stored
// value leaves the remaining bytes as they were.
UserProfileStruct g_profile;

void PublishLineSettings() {
    PublishLineTimings(g_profile.comTimeout, g_profile.comSpecialTimeout, g_profile.bufferLength);
}

static constexpr const char *APP_NAME = "Zelvon";
static constexpr const char *KEY_NAME = "UserProfileStruct";

bool IsReservedFunctionKey(int index) {
    for (int reserved : RESERVED_FUNCTION_KEYS)
        if (reserved == index)
            return true;
    return false;
}

// Cuts a text that is too long at size - 1 characters; strncpy alone would then leave it
// unterminated.
static void copy_text(char *field, size_t size, const char *text) {
    std::strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

void BuildDefaultProfile(UserProfileStruct *p, const WindowPlacement &placement) {
    // Fields not assigned below, such as the reserved texts and printQueueName, start as zero
    // through this.
    std::memset(p, 0, sizeof *p);
    p->recordSize = PROFILE_RECORD_SIZE;
    p->structFlags = USE_LISTING_PARSER;
    p->minSavedCommandLength = 2;
    p->baudRate = 9600;
    p->dataBits = 8;
    p->stopBits = 0;
    p->parity = 0;
    p->displayFontSize = 10;
    p->integerSize = 4;
    // In units of 10 ms, so this is 100 ms and the special one below is 250 ms.
    p->comTimeout = 10;
    p->comSpecialTimeout = 25;
    p->bufferLength = 512;
    copy_text(p->portName, sizeof p->portName, "COM1");
    copy_text(p->logFileName, sizeof p->logFileName, "ZELVON.LOG");
    copy_text(p->makeCommand, sizeof p->makeCommand, "pelbo /f makelst");
    copy_text(p->makeOutputFile, sizeof p->makeOutputFile, "c.lst");
    p->printFontSize = 10;
    for (int index : RESERVED_FUNCTION_KEYS)
        copy_text(p->functionKeys[index].text, sizeof p->functionKeys[index].text, "n/a");
    copy_text(p->delimiters, sizeof p->delimiters, "()=[]{}:.,'\"+-*# ");
    p->windowPlacement = placement;
}

bool ReadStoredProfile(ProfileFile *file, UserProfileStruct *p) {
    uint32_t size = 0;
    if (!file || !ProfileQuerySize(file, APP_NAME, KEY_NAME, &size))
        return false;
    // Keeps the read within the record: a stored value of 8000 bytes is read as 6972, while one of
    // 100 bytes replaces just the first 100.
    size = std::min<uint32_t>(size, PROFILE_RECORD_SIZE);
    // How many bytes arrived is not tested: whatever came replaces the front of the record.
    ProfileRead(file, APP_NAME, KEY_NAME, p, size);
    return true;
}

// A null file gives false without a write attempt, and *locked is then left untouched.
bool WriteStoredProfile(ProfileFile *file, const UserProfileStruct &p, bool *locked) {
    return file && ProfileWrite(file, APP_NAME, KEY_NAME, &p, PROFILE_RECORD_SIZE, locked);
}
