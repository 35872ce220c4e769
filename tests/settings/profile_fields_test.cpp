// Setting single fields of the record by name: numbers, flags, texts and their limits.
#include "settings/profile_fields.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Each row is one attempt to set a field by name, run against a fresh default record: the field is
// looked up, set from text and formatted back. An accepted value must read back in the field's own
// notation and leave no message; a refused one must leave the default and give a reason.
struct Case {
    const char *field;
    // A std::string, not a pointer, because one row holds a NUL inside its three characters.
    std::string value;
    bool ok;
    const char *shown; // what the field reads afterwards; for a refused value, unchanged
    const char *why;   // a piece of the message for a refused value
};

// Pairs around each text limit: the longest that fits and one character more. One byte is left for
// the closing NUL, so the 32 bytes of delimiters take 31 characters. They live at namespace scope,
// so the c_str() pointers in the table stay valid.
const std::string k259(259, 'p'), k260(260, 'p'), k31(31, 'd'), k32(32, 'd'), k99(99, 'f'),
    k100(100, 'f');

TEST(ProfileFields, SetParsesOrRefusesWithAReason) {
    // The number rows sit on both sides of the 32-bit limits: 2147483647 is taken and 2147483648
    // refused, not wrapped to a negative. Hexadecimal input is accepted for plain numbers too, but
    // shown in decimal (0x2580 is 9600), while flags are shown in hexadecimal however they were
    // typed ("1" reads "0x1").
    const Case cases[] = {
        {"baudRate", "115200", true, "115200", ""},
        {"baudRate", "-1", true, "-1", ""},
        {"baudRate", "2147483647", true, "2147483647", ""},
        {"baudRate", "2147483648", false, "9600", "not a valid signed"},
        {"baudRate", "-2147483648", true, "-2147483648", ""},
        {"baudRate", "-2147483649", false, "9600", "not a valid signed"},
        {"baudRate", "", false, "9600", "not a valid"},
        {"baudRate", "96x", false, "9600", "not a valid"},
        {"baudRate", " 96", false, "9600", "not a valid"},
        {"baudRate", "0x2580", true, "9600", ""},
        {"recordSize", "4294967295", true, "4294967295", ""},
        {"recordSize", "4294967296", false, "6972", "not a valid unsigned"},
        {"recordSize", "-1", false, "6972", "not a valid unsigned"},
        {"structFlags", "0x11", true, "0x11", ""},
        {"structFlags", "1", true, "0x1", ""},
        {"windowPlacement.flags", "0x0800", true, "0x800", ""},
        {"windowPlacement.x", "-5", true, "-5", ""},
        {"functionKeys[5].submitWithEnter", "1", true, "1", ""},
        {"portName", k259, true, k259.c_str(), ""},
        {"portName", k260, false, "COM1", "too long (260 characters, at most 259)"},
        {"portName", "", true, "", ""},
        {"portName", std::string("a\0b", 3), false, "COM1", "NUL"},
        {"delimiters", k31, true, k31.c_str(), ""},
        {"delimiters", k32, false, "()=[]{}:.,'\"+-*# ", "at most 31"},
        {"functionKeys[47].text", k99, true, k99.c_str(), ""},
        {"functionKeys[47].text", k100, false, "", "at most 99"},
        {"printQueueName", "lp0", true, "lp0", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        UserProfileStruct p;
        BuildDefaultProfile(&p, WindowPlacement{});
        const ProfileField *f = FindProfileField(c.field);
        ASSERT_NE(f, nullptr);
        std::string why;
        EXPECT_EQ(SetProfileField(&p, *f, c.value, &why), c.ok);
        // Checked for refused values as well: a failed set must not leave a half-changed field.
        EXPECT_EQ(FormatProfileField(p, *f), c.shown);
        if (c.ok)
            EXPECT_TRUE(why.empty());
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST(ProfileFields, TextSetClearsTheBytesBehindIt) {
    UserProfileStruct p;
    // Filling the record with 'x' makes any byte left behind "COM2" visible from index 4 on. It
    // also marks the neighbours: displayFontSize then reads 0x78787878, four times the code of
    // 'x'.
    std::memset(&p, 'x', sizeof p);
    std::string why;
    ASSERT_TRUE(SetProfileField(&p, *FindProfileField("portName"), "COM2", &why));
    for (size_t i = 4; i < sizeof p.portName; ++i)
        ASSERT_EQ(p.portName[i], '\0') << i;
    // Its neighbours are untouched.
    EXPECT_EQ(p.displayFontSize, 0x78787878);
    EXPECT_EQ(p.reservedText1[0], 'x');
}

TEST(ProfileFields, UnterminatedTextIsShownUpToItsArray) {
    UserProfileStruct p;
    // No byte of the record is NUL, so a reader that looked only for the terminator would run on
    // into the next field; it has to stop after 32.
    std::memset(&p, 'q', sizeof p);
    EXPECT_EQ(FormatProfileField(p, *FindProfileField("delimiters")), std::string(32, 'q'));
}

TEST(ProfileFields, UnknownNamesAreNotFound) {
    // Near misses: wrong case, index 48 where 47 is the last, and an array element or a structure
    // named without its member.
    for (const char *name : {"", "portname", "functionKeys[48].text", "functionKeys[0]",
                             "windowPlacement", "windowPlacement.z", "reserved0"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindProfileField(name), nullptr);
    }
}

} // namespace
