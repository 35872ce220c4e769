// The settings record's stored layout, its defaults and the field table built over it.
#include "settings/profile_fields.h"
#include "settings/user_profile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// The stored layout as other readers of a profile rely on it.
struct LayoutCase {
    // Spelled as FindProfileField expects it, with array positions in brackets.
    const char *field;
    // Both are in bytes, with the offset counted from the start of the record.
    uint32_t offset, size;
};
// Every plain field is listed, but keys 0, 1 and 47 stand for the whole key array. A key takes 104
// bytes, 100 of text and 4 for its flag, so key 47 starts at 1344 + 47 * 104 = 6232 and ends at
// 6336, where the window placement begins. The last field ends at 6940 + 32 = 6972.
constexpr LayoutCase kLayout[] = {
    {"reserved0[0]", 0, 4},
    {"reserved0[1]", 4, 4},
    {"recordSize", 8, 4},
    {"minSavedCommandLength", 12, 4},
    {"baudRate", 16, 4},
    {"dataBits", 20, 4},
    {"stopBits", 24, 4},
    {"parity", 28, 4},
    {"integerSize", 32, 4},
    {"structFlags", 36, 4},
    {"displayFontSize", 40, 4},
    {"portName", 44, 260},
    {"reservedText1", 304, 260},
    {"reservedText2", 564, 260},
    {"reservedText3", 824, 260},
    {"logFileName", 1084, 260},
    {"functionKeys[0].text", 1344, 100},
    {"functionKeys[0].submitWithEnter", 1444, 4},
    {"functionKeys[1].text", 1448, 100},
    {"functionKeys[47].text", 1344 + 47 * 104, 100},
    {"functionKeys[47].submitWithEnter", 1344 + 47 * 104 + 100, 4},
    {"windowPlacement.flags", 6336, 4},
    {"windowPlacement.height", 6340, 4},
    {"windowPlacement.width", 6344, 4},
    {"windowPlacement.y", 6348, 4},
    {"windowPlacement.x", 6352, 4},
    {"windowPlacement.insertBehind", 6356, 4},
    {"windowPlacement.window", 6360, 4},
    {"windowPlacement.reserved[0]", 6364, 4},
    {"windowPlacement.reserved[1]", 6368, 4},
    {"comTimeout", 6372, 4},
    {"comSpecialTimeout", 6376, 4},
    {"bufferLength", 6380, 4},
    {"delimiters", 6384, 32},
    {"makeCommand", 6416, 260},
    {"makeOutputFile", 6676, 260},
    {"printFontSize", 6936, 4},
    {"printQueueName", 6940, 32},
};

TEST(UserProfileLayout, EveryFieldLiesAtItsStoredOffset) {
    // Written as a plain number so that a change to the struct cannot shift the expected size
    // along with it.
    EXPECT_EQ(sizeof(UserProfileStruct), 6972u);
    for (const LayoutCase &c : kLayout) {
        SCOPED_TRACE(c.field);
        const ProfileField *f = FindProfileField(c.field);
        // Stops the test on an unknown name, before the pointer is used.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->offset, c.offset);
        EXPECT_EQ(f->size, c.size);
    }
}

TEST(UserProfileLayout, FieldTableCoversEveryByteOnceInOrder) {
    // Holds the end of the previous field. A gap, an overlap or a field out of order makes the
    // next offset differ from it; after reserved0[0], for example, the next field must start at 4.
    uint32_t next = 0;
    for (const ProfileField &f : ProfileFields()) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.offset, next);
        next = f.offset + f.size;
    }
    // Catches bytes left uncovered behind the last field, which the loop cannot see.
    EXPECT_EQ(next, PROFILE_RECORD_SIZE);
    // 33 plain fields and two per function key.
    EXPECT_EQ(ProfileFields().size(), 33u + 2u * FUNCTION_KEY_COUNT);
}

TEST(UserProfileLayout, FieldsSitWhereTheStructPutsThem) {
    // Values go in through the struct's members and are read back through the table's offsets, so
    // the two must agree on where a field lies.
    UserProfileStruct p{};
    p.windowPlacement.x = 0x11223344;
    p.functionKeys[13].submitWithEnter = 0x55667788;
    std::strcpy(p.makeOutputFile, "out.lst");
    EXPECT_EQ(FormatProfileField(p, *FindProfileField("windowPlacement.x")),
              std::to_string(0x11223344));
    EXPECT_EQ(FormatProfileField(p, *FindProfileField("functionKeys[13].submitWithEnter")),
              std::to_string(0x55667788u));
    EXPECT_EQ(FormatProfileField(p, *FindProfileField("makeOutputFile")), "out.lst");
}

TEST(UserProfileDefaults, HoldTheBuiltInValues) {
    UserProfileStruct p;
    std::memset(&p, 0xA5, sizeof p); // defaults must not depend on what was there
    WindowPlacement proposed{};
    proposed.x = 40;
    proposed.y = 30;
    proposed.width = 640;
    proposed.height = 480;
    // The proposed flags are taken over with the position and size, and read back below as 0x800.
    proposed.flags = 0x0800;
    BuildDefaultProfile(&p, proposed);

    struct Case {
        const char *field, *value;
    };
    // The two flags fields are formatted in hexadecimal, other numbers in decimal, and text
    // without quotes.
    const Case cases[] = {
        {"reserved0[0]", "0"},
        {"reserved0[1]", "0"},
        {"recordSize", "6972"},
        {"minSavedCommandLength", "2"},
        {"baudRate", "9600"},
        {"dataBits", "8"},
        {"stopBits", "0"},
        {"parity", "0"},
        {"integerSize", "4"},
        {"structFlags", "0x10"},
        {"displayFontSize", "10"},
        {"portName", "COM1"},
        {"reservedText1", ""},
        {"reservedText2", ""},
        {"reservedText3", ""},
        {"logFileName", "ZELVON.LOG"},
        {"windowPlacement.flags", "0x800"},
        {"windowPlacement.x", "40"},
        {"windowPlacement.y", "30"},
        {"windowPlacement.width", "640"},
        {"windowPlacement.height", "480"},
        {"comTimeout", "10"},
        {"comSpecialTimeout", "25"},
        {"bufferLength", "512"},
        {"delimiters", "()=[]{}:.,'\"+-*# "},
        {"makeCommand", "pelbo /f makelst"},
        {"makeOutputFile", "c.lst"},
        {"printFontSize", "10"},
        {"printQueueName", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(FormatProfileField(p, *FindProfileField(c.field)), c.value);
    }
    // The blank at the end is one of the 17 delimiters, so trimming the text would lose it.
    EXPECT_EQ(std::strlen(p.delimiters), 17u);

    // Text arrays are zero behind their text, so the stored value is the same every time.
    UserProfileStruct again;
    // The fill differs from the 0xA5 used for the first record, so a byte that BuildDefaultProfile
    // leaves unwritten would differ between the two and fail the comparison.
    std::memset(&again, 0x5A, sizeof again);
    BuildDefaultProfile(&again, proposed);
    EXPECT_EQ(std::memcmp(&p, &again, sizeof p), 0);
}

TEST(UserProfileDefaults, OnlyTheNineReservedKeysReadNa) {
    UserProfileStruct p;
    BuildDefaultProfile(&p, WindowPlacement{});
    // Positions count from 0, as in functionKeys.
    const int reserved[] = {0, 9, 39, 40, 42, 43, 44, 45, 46};
    for (int i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        SCOPED_TRACE(i);
        bool expected = false;
        for (int r : reserved)
            expected = expected || r == i;
        // The lookup function and the texts in the default record are checked against the same
        // list, so they cannot drift apart unnoticed.
        EXPECT_EQ(IsReservedFunctionKey(i), expected);
        EXPECT_STREQ(p.functionKeys[i].text, expected ? "n/a" : "");
        EXPECT_EQ(p.functionKeys[i].submitWithEnter, 0u);
    }
    // Positions just outside 0 to 47 are answered with false.
    EXPECT_FALSE(IsReservedFunctionKey(-1));
    EXPECT_FALSE(IsReservedFunctionKey(48));
}

} // namespace
