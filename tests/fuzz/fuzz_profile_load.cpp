// Fuzz target: the start-up load of the settings record from a stored value of any bytes and
// size, or from a profile file of any bytes, the placement check, and the save that follows.
//
// Input: a flag byte, the screen's width and height, the proposed placement, a wanted value
// size, then the bytes (of the value, or of the whole file). Every run writes ZELVON.INI in the
// same scratch directory (a new one each time would grow the store's cache of parsed files);
// the file gets a modification time of its own, so that cache never serves an earlier run's
// file of the same size.
#include "app/engine_requests.h"
#include "core/app_state.h"
#include "core/engine_messages.h"
#include "platform/os/profile_store.h"
#include "settings/profile_load.h"
#include "settings/user_profile.h"
#include "tests/fuzz/fuzz_support.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char *kApp = "Zelvon";
constexpr const char *kKey = "UserProfileStruct";
constexpr size_t kMaxValue = 9000; // past the record's size

struct Scratch {
    fs::path root, home = fs::current_path();
    uint64_t runs = 0;
    Scratch() {
        std::random_device rd;
        root = fs::temp_directory_path() /
               ("zelvon-fuzz-profile-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root);
    }
    ~Scratch() {
        std::error_code ec;
        fs::current_path(home, ec);
        fs::remove_all(root, ec);
    }
};

Scratch &TheScratch() {
    static Scratch s;
    return s;
}

// The rule in plain arithmetic: strictly inside a W x H screen.
bool ReferenceValid(const WindowPlacement &p, int32_t W, int32_t H) {
    const int64_t x = p.x, y = p.y;
    return p.width >= 200 && p.height >= 150 && 0 < x && x < W && 0 < y && y < H &&
           x + p.width < W && y + p.height < H;
}

WindowPlacement ReadPlacement(FuzzInput &in) {
    WindowPlacement p{};
    p.flags = in.u32();
    p.height = int32_t(in.u32());
    p.width = int32_t(in.u32());
    p.y = int32_t(in.u32());
    p.x = int32_t(in.u32());
    return p;
}

bool Same(const UserProfileStruct &a, const UserProfileStruct &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first byte at which two records differ, for the failure message.
std::string FirstDifference(const UserProfileStruct &a, const UserProfileStruct &b) {
    const auto *pa = reinterpret_cast<const unsigned char *>(&a);
    const auto *pb = reinterpret_cast<const unsigned char *>(&b);
    for (size_t i = 0; i < sizeof a; ++i)
        if (pa[i] != pb[i])
            return "offset " + std::to_string(i) + ": " + std::to_string(pa[i]) + " vs " +
                   std::to_string(pb[i]);
    return "none";
}

void Run(FuzzInput &in) {
    const uint8_t flags = in.byte();
    const bool rawFile = flags & 0x01;
    const int32_t W = int32_t(in.u32()), H = int32_t(in.u32());
    const WindowPlacement proposed = ReadPlacement(in);
    const size_t wanted = in.u16() % (kMaxValue + 1);
    const std::string bytes(in.rest());

    // The placement check alone, on the proposed placement.
    FUZZ_CHECK(PlacementValid(proposed, W, H) == ReferenceValid(proposed, W, H),
               "PlacementValid x " + std::to_string(proposed.x) + " y " +
                   std::to_string(proposed.y) + " width " + std::to_string(proposed.width) +
                   " height " + std::to_string(proposed.height) + " in " + std::to_string(W) +
                   " x " + std::to_string(H));

    // A value of the wanted size made by repeating the bytes; the file as given.
    std::string value;
    if (!rawFile && !bytes.empty())
        while (value.size() < wanted)
            value += bytes.substr(0, wanted - value.size());
    {
        std::ofstream("ZELVON.INI", std::ios::binary | std::ios::trunc)
            << (rawFile ? bytes : std::string());
    }
    // Long past, so it never meets a time the store's own writes give the file.
    static const auto kPast = fs::last_write_time("ZELVON.INI") - std::chrono::hours(24 * 365);
    fs::last_write_time("ZELVON.INI", kPast + std::chrono::seconds(++TheScratch().runs));
    if (!rawFile) {
        ProfileHandle p = ProfileOpen("ZELVON.INI");
        FUZZ_CHECK(p != nullptr, "cannot open the scratch profile");
        FUZZ_CHECK(ProfileWrite(p.get(), kApp, kKey, value.data(), uint32_t(value.size())),
                   "cannot store a value of " + std::to_string(value.size()) + " bytes");
    }

    // What the store holds, as a reader other than the start-up load sees it.
    bool stored = false;
    std::string held;
    {
        ProfileHandle p = ProfileOpen("ZELVON.INI");
        uint32_t size = 0;
        if (p && ProfileQuerySize(p.get(), kApp, kKey, &size)) {
            stored = true;
            held.resize(size);
            const uint32_t got = ProfileRead(p.get(), kApp, kKey, held.data(), size);
            FUZZ_CHECK(got == size, "the store read " + std::to_string(got) + " of " +
                                        std::to_string(size) + " bytes");
        }
    }
    if (!rawFile) {
        FUZZ_CHECK(stored && held == value, "the store gave back a different value of " +
                                                std::to_string(held.size()) + " bytes for " +
                                                std::to_string(value.size()));
    }

    // The record the rules make: defaults, the front replaced by the value, a placement not
    // inside the screen replaced by the proposed one.
    UserProfileStruct want;
    BuildDefaultProfile(&want, proposed);
    if (stored) {
        std::memcpy(&want, held.data(), std::min(held.size(), sizeof want));
        if (!ReferenceValid(want.windowPlacement, W, H))
            want.windowPlacement = proposed;
    }

    CloseProfile();
    std::memset(&g_profile, 0, sizeof g_profile);
    LoadProfileAtStartup(proposed, W, H);
    FUZZ_CHECK(ProfileIsOpen(), "the profile did not stay open");
    FUZZ_CHECK(Same(g_profile, want), "loaded record differs from the rules at " +
                                          FirstDifference(g_profile, want) + " (value of " +
                                          std::to_string(held.size()) + " bytes)");

    // Saving and loading again gives the record back byte for byte, whatever the file held.
    ServeRequest(UM_SAVESETTINGS, 0, 0);
    CloseProfile();
    {
        ProfileHandle p = ProfileOpen("ZELVON.INI");
        UserProfileStruct back;
        std::memset(&back, 0x5A, sizeof back);
        FUZZ_CHECK(p && ReadStoredProfile(p.get(), &back), "the saved record cannot be read");
        FUZZ_CHECK(Same(back, g_profile),
                   "the saved record came back different at " + FirstDifference(back, g_profile));
        uint32_t size = 0;
        FUZZ_CHECK(ProfileQuerySize(p.get(), kApp, kKey, &size) && size == PROFILE_RECORD_SIZE,
                   "the saved value holds " + std::to_string(size) + " bytes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Scratch &s = TheScratch();
    fs::current_path(s.root);
    FuzzInput in(data, size);
    Run(in);
    fs::current_path(s.home); // where the fuzzer keeps its files
    return 0;
}
