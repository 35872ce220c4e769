// The profile store over a real INI file: what counts as a stored value, and what does not.
#include "platform/os/profile_store.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace settingstest;

// Drives the profile store through INI files in scratch directories and checks what is stored, cut
// short or refused. A test opens a handle by path, queries or writes one value under a fixed group
// and key, and reads it into a buffer that is often prefilled with '#' so stray writes show. Some
// tests lay down raw file contents first, others open the path again to see the value through a
// new handle. ScratchDir is declared before the handles, so they close before the directory is
// removed.
constexpr const char *APP = "Zelvon";
constexpr const char *KEY = "UserProfileStruct";

// The odd factor 131 takes the bytes through all 256 values before they repeat: 17, 148, 23 and so
// on. The first NUL is at index 37 and the first newline at 211, so a run as short as Bytes(16)
// holds neither.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 131 + 17) & 0xFF); // every byte value, NUL and newline included
    return s;
}

bool Query(ProfileFile *p, uint32_t *size) {
    return ProfileQuerySize(p, APP, KEY, size);
}

TEST(ProfileStore, WrittenValuesComeBackByteForByte) {
    for (size_t n :
         {size_t(0), size_t(1), size_t(1344), size_t(6972), size_t(8000), size_t(100 * 1024)}) {
        SCOPED_TRACE(n);
        ScratchDir dir;
        const std::string path = dir.file("ZELVON.INI");
        const std::string value = Bytes(n);
        {
            // The inner scope closes the writing handle before the path is opened again.
            ProfileHandle p = ProfileOpen(path);
            ASSERT_TRUE(p);
            ASSERT_TRUE(ProfileWrite(p.get(), APP, KEY, value.data(), uint32_t(n)));
        }
        ProfileHandle p = ProfileOpen(path); // a new opening reads what the file holds
        ASSERT_TRUE(p);
        // A start value that matches none of the lengths proves the query sets the size, above all
        // for length 0, where a zero start would hide a missing store.
        uint32_t size = 12345;
        ASSERT_TRUE(Query(p.get(), &size));
        EXPECT_EQ(size, n);
        // Eight guard bytes follow the n bytes asked for; they must still be '#' after the read.
        std::string back(n + 8, '#');
        EXPECT_EQ(ProfileRead(p.get(), APP, KEY, back.data(), uint32_t(n)), n);
        EXPECT_EQ(back.substr(0, n), value);
        EXPECT_EQ(back.substr(n), std::string(8, '#')) << "read past its limit";
    }
}

TEST(ProfileStore, ReadStopsAtTheLimit) {
    ScratchDir dir;
    ProfileHandle p = ProfileOpen(dir.file("ZELVON.INI"));
    ASSERT_TRUE(p);
    const std::string value = Bytes(8000);
    ASSERT_TRUE(ProfileWrite(p.get(), APP, KEY, value.data(), 8000));
    // The buffer is the 6972-byte limit plus eight guard bytes. The read returns the count it
    // copied, 6972, not the 8000 bytes stored.
    std::string back(6980, '#');
    EXPECT_EQ(ProfileRead(p.get(), APP, KEY, back.data(), 6972), 6972u);
    EXPECT_EQ(back.substr(0, 6972), value.substr(0, 6972));
    EXPECT_EQ(back.substr(6972), std::string(8, '#'));
}

TEST(ProfileStore, FileContentsThatHoldNoValue) {
    struct Case {
        const char *what;
        std::string contents;
        bool stored;
        uint32_t size;
    };
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37 + i / 7) & 0xFF);
    // A value counts as stored when it is written as @ByteArray(...); plain text, numbers, lists
    // and other @ types under the same key do not. The empty byte array is stored with size 0,
    // unlike the empty value. In the last row the quoted escapes \0, \x1 and \n decode to three
    // bytes.
    const Case cases[] = {
        {"empty file", "", false, 0},
        {"not an INI file", binary, false, 0},
        {"text of another program", "#!/bin/sh\necho hello\n", false, 0},
        {"key missing", "[Zelvon]\nOther=@ByteArray(abc)\n", false, 0},
        {"other group", "[Elsewhere]\nUserProfileStruct=@ByteArray(abc)\n", false, 0},
        {"plain text value", "[Zelvon]\nUserProfileStruct=hello\n", false, 0},
        {"number value", "[Zelvon]\nUserProfileStruct=6972\n", false, 0},
        {"list value", "[Zelvon]\nUserProfileStruct=a, b, c\n", false, 0},
        {"empty value", "[Zelvon]\nUserProfileStruct=\n", false, 0},
        {"rectangle value", "[Zelvon]\nUserProfileStruct=@Rect(1 2 3 4)\n", false, 0},
        {"empty byte array", "[Zelvon]\nUserProfileStruct=@ByteArray()\n", true, 0},
        {"one byte", "[Zelvon]\nUserProfileStruct=@ByteArray(A)\n", true, 1},
        {"escaped bytes", "[Zelvon]\nUserProfileStruct=\"@ByteArray(\\0\\x1\\n)\"\n", true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.file("ZELVON.INI");
        WriteFile(path, c.contents);
        ProfileHandle p = ProfileOpen(path);
        ASSERT_TRUE(p) << "an existing file opens, whatever it holds";
        uint32_t size = 999;
        EXPECT_EQ(Query(p.get(), &size), c.stored);
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        // A read returns 0 both for a missing value and for an empty stored one, so the query's
        // answer is what tells them apart.
        const uint32_t n = ProfileRead(p.get(), APP, KEY, buf, sizeof buf);
        if (c.stored) {
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(n, c.size);
        } else {
            EXPECT_EQ(n, 0u);
            EXPECT_EQ(buf[0], '#');
        }
    }
}

// Qt caches a parsed file without its format error; every read of a damaged file must still
// give the same answer, the first one included.
TEST(ProfileStore, ADamagedFileGivesTheSameValueToEveryReader) {
    ScratchDir dir;
    const std::string path = dir.file("ZELVON.INI");
    // The first group header lacks its closing bracket and the next line holds raw bytes, but a
    // well-formed group with the two-byte value AB follows.
    WriteFile(path, "[Zelvon\nUserProfilt\xff\xff\xffruct\x01\x80\n"
                    "[Zelvon]\nUserProfileStruct=@ByteArray(AB)\n");
    for (int reader = 0; reader < 3; ++reader) {
        SCOPED_TRACE(reader);
        ProfileHandle p = ProfileOpen(path);
        ASSERT_TRUE(p);
        uint32_t size = 0;
        EXPECT_TRUE(Query(p.get(), &size));
        EXPECT_EQ(size, 2u);
        // The zeroed array supplies the terminator: the read fills two of its four bytes, and the
        // string built from it below needs a NUL after them.
        char buf[4] = {};
        EXPECT_EQ(ProfileRead(p.get(), APP, KEY, buf, sizeof buf), 2u);
        EXPECT_EQ(std::string(buf), "AB");
    }
}

TEST(ProfileStore, AWriteOverAnUnreadableFileTakes) {
    std::string pattern, noise, text;
    for (int i = 0; i < 2048; ++i) {
        pattern += char((i * 101) & 0xFF);
        // Unsigned arithmetic lets the product wrap; with int it would overflow for the larger i.
        noise += char((unsigned(i) * unsigned(i) * 7919u + unsigned(i) / 3) & 0xFF);
    }
    for (int i = 0; i < 100; ++i)
        text += "line without an equals sign [[[ \\x \"\n";
    for (const std::string *contents : {&pattern, &noise, &text}) {
        ScratchDir dir;
        const std::string path = dir.file("ZELVON.INI");
        WriteFile(path, *contents);
        ProfileHandle p = ProfileOpen(path);
        ASSERT_TRUE(p);
        const std::string value = Bytes(6972);
        EXPECT_TRUE(ProfileWrite(p.get(), APP, KEY, value.data(), 6972));
        // The first handle is still open here, so the write must be visible to a second opening
        // without the first being closed.
        ProfileHandle again = ProfileOpen(path);
        uint32_t size = 0;
        ASSERT_TRUE(Query(again.get(), &size));
        EXPECT_EQ(size, 6972u);
        std::string back(6972, '\0');
        ProfileRead(again.get(), APP, KEY, back.data(), 6972);
        EXPECT_EQ(back, value);
    }
}

TEST(ProfileStore, OpenCreatesAMissingFileAndRefusesPlacesThatCannotHoldOne) {
    ScratchDir dir;
    const std::string path = dir.file("ZELVON.INI");
    {
        ProfileHandle p = ProfileOpen(path);
        ASSERT_TRUE(p);
        // Opening alone creates the file, before anything is written, and the new file holds no
        // value.
        EXPECT_TRUE(fs::is_regular_file(path));
        uint32_t size = 0;
        EXPECT_FALSE(Query(p.get(), &size));
    }
    fs::create_directory(dir.path() / "adir");
    WriteFile(dir.file("afile"), "x");
    // In order: an empty path, a directory, a file in a directory that does not exist, a file
    // below a plain file, and a place in /proc, where Linux lets no ordinary file be made.
    for (const std::string &bad : {std::string(), dir.file("adir"), dir.file("missing/ZELVON.INI"),
                                   dir.file("afile/ZELVON.INI"), std::string("/proc/ZELVON.INI")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ProfileOpen(bad));
    }
    EXPECT_FALSE(fs::exists("/proc/ZELVON.INI"));
}

TEST(ProfileStore, NullHandleHoldsNothingAndTakesNothing) {
    uint32_t size = 7;
    char buf[4] = {'#', '#', '#', '#'};
    EXPECT_FALSE(ProfileQuerySize(nullptr, APP, KEY, &size));
    EXPECT_EQ(ProfileRead(nullptr, APP, KEY, buf, sizeof buf), 0u);
    EXPECT_FALSE(ProfileWrite(nullptr, APP, KEY, buf, sizeof buf));
    // The failed query leaves the caller's size as it was.
    EXPECT_EQ(size, 7u);
}

TEST(ProfileStore, AFileThatVanishedFailsTheWrite) {
    ScratchDir dir;
    const fs::path sub = dir.path() / "sub";
    fs::create_directory(sub);
    ProfileHandle p = ProfileOpen((sub / "ZELVON.INI").string());
    ASSERT_TRUE(p);
    fs::remove_all(sub);
    // With a plain file now bearing the directory's name, the INI path cannot be opened and the
    // directory cannot be made again, so the write has to fail whatever rights the test runs with.
    WriteFile((dir.path() / "sub").string(), "a file where the directory was");
    const std::string value = Bytes(16);
    EXPECT_FALSE(ProfileWrite(p.get(), APP, KEY, value.data(), 16));
}

} // namespace
