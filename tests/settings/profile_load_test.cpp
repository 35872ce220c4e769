// The start-up load into the live record, the placement check and the save request, with a
// real ZELVON.INI in a scratch current directory.
#include "app/engine_requests.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "platform/os/profile_store.h"
#include "settings/user_profile.h"
#include "tests/settings/settings_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;

constexpr int32_t W = 1920, H = 1080;

WindowPlacement Proposed() {
    WindowPlacement p = Placement(64, 48, 1024, 768);
    p.flags = 0x0100;
    p.insertBehind = 3;
    return p;
}

UserProfileStruct Defaults() {
    UserProfileStruct d;
    BuildDefaultProfile(&d, Proposed());
    return d;
}

// Stores `bytes` as the profile value in ./ZELVON.INI, as an earlier run would have.
void Store(const void *bytes, size_t n) {
    ProfileHandle p = ProfileOpen("ZELVON.INI");
    ASSERT_TRUE(p);
    ASSERT_TRUE(ProfileWrite(p.get(), "Zelvon", "UserProfileStruct", bytes, uint32_t(n)));
}

class ProfileLoad : public ::testing::Test {
  protected:
    LiveRecordGuard live_;
    ScratchDir dir_;
    CurrentDir cwd_{dir_.path()};

    void Load() {
        CloseProfile();
        std::memset(&g_profile, 0, sizeof g_profile);
        LoadProfileAtStartup(Proposed(), W, H);
    }
    static bool Same(const void *a, const void *b, size_t n) { return std::memcmp(a, b, n) == 0; }
};

TEST_F(ProfileLoad, NoFileGivesExactlyTheDefaultsAndCreatesTheFile) {
    Load();
    const UserProfileStruct d = Defaults();
    EXPECT_TRUE(Same(&g_profile, &d, sizeof d));
    EXPECT_TRUE(ProfileIsOpen());
    EXPECT_TRUE(fs::exists("ZELVON.INI"));
}

TEST_F(ProfileLoad, AShortValueReplacesOnlyItsFirstBytes) {
    const UserProfileStruct r = PatternRecord();
    Store(&r, 1344);
    Load();
    const UserProfileStruct d = Defaults();
    EXPECT_TRUE(Same(&g_profile, &r, 1344)) << "serial, structure, font, port and file fields";
    EXPECT_TRUE(Same(reinterpret_cast<const char *>(&g_profile) + 1344,
                     reinterpret_cast<const char *>(&d) + 1344, sizeof d - 1344))
        << "function keys, placement, time-outs and the rest keep their defaults";
    EXPECT_STREQ(g_profile.functionKeys[0].text, "n/a");
    EXPECT_EQ(g_profile.bufferLength, 512);
}

TEST_F(ProfileLoad, ALongValueIsCutAtTheRecordsSize) {
    const UserProfileStruct r = PatternRecord();
    std::string value(reinterpret_cast<const char *>(&r), sizeof r);
    value += std::string(8000 - sizeof r, '\x7F');
    Store(value.data(), value.size());
    Load();
    EXPECT_TRUE(Same(&g_profile, &r, sizeof r));
}

TEST_F(ProfileLoad, ValuesThatAreNotRecordsLeaveTheDefaults) {
    struct Case {
        const char *what;
        std::string contents;
    };
    std::string binary;
    for (int i = 0; i < 3000; ++i)
        binary += char((i * 53 + 11) & 0xFF);
    const Case cases[] = {
        {"not an INI file", binary},
        {"key missing", "[Zelvon]\nSomethingElse=@ByteArray(xyz)\n"},
        {"value of another type", "[Zelvon]\nUserProfileStruct=COM7\n"},
        {"empty value", "[Zelvon]\nUserProfileStruct=\n"},
        {"empty byte array", "[Zelvon]\nUserProfileStruct=@ByteArray()\n"},
    };
    const UserProfileStruct d = Defaults();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("ZELVON.INI", c.contents);
        Load();
        EXPECT_TRUE(Same(&g_profile, &d, sizeof d));
    }
}

TEST_F(ProfileLoad, OneStoredByteReplacesOnlyTheFirstByte) {
    const unsigned char one = 0x42;
    Store(&one, 1);
    Load();
    UserProfileStruct expected = Defaults();
    reinterpret_cast<unsigned char *>(&expected)[0] = one;
    EXPECT_TRUE(Same(&g_profile, &expected, sizeof expected));
}

TEST_F(ProfileLoad, AHundredKilobyteValueLoadsItsFirstRecord) {
    const UserProfileStruct r = PatternRecord();
    std::string value(100 * 1024, '\x33');
    std::memcpy(value.data(), &r, sizeof r);
    Store(value.data(), value.size());
    Load();
    EXPECT_TRUE(Same(&g_profile, &r, sizeof r));
}

struct PlacementCase {
    int32_t x, y, width, height;
    bool valid;
};
constexpr PlacementCase kPlacements[] = {
    {100, 100, 800, 600, true},
    {0, 100, 800, 600, false},         // touches the left edge
    {1, 100, W - 2, 600, true},        // x + width == W - 1
    {1, 100, W - 1, 600, false},       // x + width == W
    {100, 0, 800, 600, false},         // touches the bottom edge
    {100, 1, 800, H - 2, true},        // y + height == H - 1
    {100, 1, 800, H - 1, false},       // y + height == H
    {-5, 100, 800, 600, false},        // left of the screen
    {W, 100, 10, 10, false},           // right of the screen
    {100, H, 10, 10, false},           // above the screen
    {100, 100, INT32_MAX, 600, false}, // the sum must not wrap into the screen
    {100, 100, 800, INT32_MAX, false}, //
    // A frame too small to use (it came up unusable at every start): the proposed one.
    {W - 1, 100, -100, 600, false}, // negative width
    {100, 100, 800, -600, false},   // negative height
    {W - 2, H - 2, 0, 0, false},    // an empty frame just inside the corner
    {100, 100, 0, 600, false},      //
    {100, 100, 199, 600, false},    // narrower than the usable minimum
    {100, 100, 800, 149, false},    // lower than it
    {100, 100, 200, 150, true},     // the smallest usable frame
};

TEST(PlacementValid, StrictlyInsideTheScreen) {
    for (const PlacementCase &c : kPlacements) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        EXPECT_EQ(PlacementValid(Placement(c.x, c.y, c.width, c.height), W, H), c.valid);
    }
}

// With several screens a frame on any of them is kept; one off every screen is not. The
// areas are in the stored coordinates (y up from the primary screen's bottom edge).
TEST(PlacementValid, OnAnyScreen) {
    const ScreenArea screens[] = {{0, 0, W, H}, {W, 200, 1280, 1024}, {-1024, 0, 1024, 768}};
    struct Case {
        int32_t x, y, width, height;
        bool valid;
    };
    const Case cases[] = {
        {100, 100, 800, 600, true},      // the primary screen
        {W + 100, 300, 800, 600, true},  // the one to its right
        {-900, 100, 800, 600, true},     // the one to its left
        {W + 100, 100, 800, 600, false}, // below the right one's bottom edge
        {W - 100, 300, 800, 600, false}, // across two screens, inside neither
        {W + 1400, 300, 800, 600, false}, {100, H + 100, 800, 600, false},
        {W + 100, 300, 100, 600, false}, // on a screen, but too narrow to use
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        EXPECT_EQ(PlacementOnAScreen(Placement(c.x, c.y, c.width, c.height), screens, 3), c.valid);
    }
    EXPECT_FALSE(PlacementOnAScreen(Placement(100, 100, 800, 600), screens, 0));
}

TEST_F(ProfileLoad, AStoredPlacementOnAnotherScreenIsKept) {
    const ScreenArea right = {W, 0, 1280, 1024};
    UserProfileStruct r = PatternRecord();
    r.windowPlacement = Placement(W + 50, 60, 900, 700);
    Store(&r, sizeof r);
    LoadProfileAtStartup(Proposed(), W, H, &right, 1);
    EXPECT_TRUE(Same(&g_profile.windowPlacement, &r.windowPlacement, sizeof r.windowPlacement));
    LoadProfileAtStartup(Proposed(), W, H);
    const WindowPlacement proposed = Proposed();
    EXPECT_TRUE(Same(&g_profile.windowPlacement, &proposed, sizeof proposed))
        << "off the only screen";
}

TEST_F(ProfileLoad, AStoredPlacementOffTheScreenIsReplacedByTheProposedOne) {
    for (const PlacementCase &c : kPlacements) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        UserProfileStruct r = PatternRecord();
        r.windowPlacement.x = c.x;
        r.windowPlacement.y = c.y;
        r.windowPlacement.width = c.width;
        r.windowPlacement.height = c.height;
        Store(&r, sizeof r);
        Load();
        const WindowPlacement expected = c.valid ? r.windowPlacement : Proposed();
        // All 36 bytes: flags and handles go with the rectangle.
        EXPECT_TRUE(Same(&g_profile.windowPlacement, &expected, sizeof expected));
        EXPECT_TRUE(Same(&g_profile, &r, offsetof(UserProfileStruct, windowPlacement)));
    }
}

TEST_F(ProfileLoad, SaveThenLoadGivesTheRecordBackByteForByte) {
    Load();
    const UserProfileStruct r = PatternRecord(); // reserved fields and bytes behind texts too
    g_profile = r;
    ServeRequest(UM_SAVESETTINGS, 0, 0);
    CloseProfile();
    Load();
    EXPECT_TRUE(Same(&g_profile, &r, sizeof r));
}

TEST_F(ProfileLoad, SaveAnswersTheRequester) {
    Load();
    RecordingWindow requester;
    ServeRequest(UM_SAVESETTINGS, requester, 0);
    ASSERT_TRUE(requester.waitFor(UM_DONE));
    const Posted done = requester.posted().front();
    EXPECT_EQ(done.mp1, MsgParam(UM_SAVESETTINGS));
    EXPECT_EQ(done.mp2, 0u);
}

TEST_F(ProfileLoad, ASaveAfterCloseIsSkipped) {
    Load();
    g_profile.baudRate = 1234;
    ServeRequest(UM_SAVESETTINGS, 0, 0);
    CloseProfile();
    g_profile.baudRate = 5678;
    ServeRequest(UM_SAVESETTINGS, 0, 0); // no profile: nothing written, no crash
    Load();
    EXPECT_EQ(g_profile.baudRate, 1234);
}

// A place where no profile can be created, even for a privileged user.
TEST(ProfileLoadUnwritable, RunsOnDefaultsAndSkipsTheSave) {
    LiveRecordGuard live;
    std::vector<fs::path> places = {"/proc"};
    ScratchDir scratch;
    const fs::path readOnly = scratch.path() / "ro";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    // The mode bits stop only unprivileged users; the row runs where they do.
    if (!std::ofstream(readOnly / "probe"))
        places.push_back(readOnly);
    else
        std::cout << "[ NOTE     ] permission bits do not bind this user; " << readOnly
                  << " is not tested as read-only\n";
    for (const fs::path &place : places) {
        SCOPED_TRACE(place.string());
        CurrentDir cwd(place);
        std::memset(&g_profile, 0, sizeof g_profile);
        LoadProfileAtStartup(Proposed(), W, H);
        const UserProfileStruct d = Defaults();
        EXPECT_EQ(std::memcmp(&g_profile, &d, sizeof d), 0);
        EXPECT_FALSE(ProfileIsOpen());
        RecordingWindow requester;
        ServeRequest(UM_SAVESETTINGS, requester, 0);
        EXPECT_TRUE(requester.waitFor(UM_DONE)) << "the requester is answered all the same";
        EXPECT_FALSE(fs::exists(place / "ZELVON.INI"));
        CloseProfile();
    }
}

} // namespace
