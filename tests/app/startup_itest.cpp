// The whole program in this process on the offscreen platform: start-up with a saved
// profile, routing by target window, save on request, and the close that saves again.
#include "app/client_window.h"
#include "app/zelvon_main.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "display/display_data.h"
#include "platform/os/profile_store.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Lists the ring from its oldest line to its newest. With newest = 1 and lineCount = 2 the first
// slot is (1 + 10240 - 2 + 1 + 0) % 10240 = 0 and the next is 1. Adding 10240 before subtracting
// keeps the unsigned sum from dropping below zero when the lines wrap round the end.
std::vector<std::string> RingLines(const DisplayData *d) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < d->ring.lineCount; ++i) {
        uint32_t slot = (d->ring.newest + 10240 - d->ring.lineCount + 1 + i) % 10240;
        out.push_back(d->ring.line(slot) ? d->ring.line(slot) : "<none>");
    }
    return out;
}

// Opens the store anew on each call, so it can be polled while the program saves. The record is
// kept as the raw bytes of the struct, hence the check that the stored size equals the struct's.
UserProfileStruct StoredProfile() {
    UserProfileStruct p{};
    auto store = ProfileOpen("ZELVON.INI");
    uint32_t size = 0;
    EXPECT_TRUE(ProfileQuerySize(store.get(), "Zelvon", "UserProfileStruct", &size));
    EXPECT_EQ(size, sizeof p);
    ProfileRead(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p);
    return p;
}
} // namespace

TEST(Program, ComesUpRoutesByTargetSavesAndClosesInOrder) {
    // The current directory belongs to the whole process, so it is remembered here and put back
    // before the scratch directory is removed.
    fs::path previous = fs::current_path();
    // A private directory: other runs of this test (other build trees) may run at the same time.
    const std::string made = MakeTestDir();
    ASSERT_FALSE(made.empty());
    fs::path dir = made;
    fs::current_path(dir);
    // An ordinary file as the link: its lines arrive as if the debugger printed them.
    std::ofstream(dir / "link.txt") << "hello\nworld\n";
    UserProfileStruct p{};
    BuildDefaultProfile(&p, WindowPlacement{});
    std::strcpy(p.portName, (dir / "link.txt").c_str());
    p.windowPlacement.x = 40;
    p.windowPlacement.y = 30;
    p.windowPlacement.width = 500;
    p.windowPlacement.height = 300;
    p.displayFontSize = 9;
    {
        // The profile must be stored before the frame is created, as start-up takes its placement,
        // port and font size from it. The braces release this store first.
        auto store = ProfileOpen("ZELVON.INI");
        ASSERT_TRUE(ProfileWrite(store.get(), "Zelvon", "UserProfileStruct", &p, sizeof p));
    }
    std::vector<std::string> boxes;
    // Only message box texts are kept; alarms and tones are swallowed. The recorder refers to the
    // local vector, so it has to be replaced before the test returns.
    SetDesktopRecorder(
        {[](Alarm) {},
         [](uint32_t, uint32_t) {},
         [&](std::string_view, std::string_view text, BoxIcon) { boxes.emplace_back(text); },
         {}});

    RegisterZelvonClasses();
    Window frame = CreateStdFrame(CLIENT_CLASS, ID_FRAME_RESOURCE, "Zelvon", nullptr);
    ASSERT_NE(frame, 0u);
    // Start-up goes on while events are processed, so nothing below may be checked until it is
    // complete and the busy flag is clear.
    ASSERT_TRUE(ProcessEventsUntil([] { return g_app.startupComplete && !g_app.busy; }, 10000));
    Window client = g_app.client;

    FramePlacement shown = QueryFramePlacement(frame);
    EXPECT_EQ(shown.x, 40);
    EXPECT_EQ(shown.y, 30);
    EXPECT_EQ(shown.width, 500);
    EXPECT_EQ(shown.height, 300);
    EXPECT_TRUE(IsMenuItemEnabled(frame, MENU_FILE));
    EXPECT_TRUE(IsMenuItemEnabled(frame, MENU_EDIT));

    const DisplayData *d = DisplayDataOf(g_app.display);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return d->ring.lineCount >= 2; }, 5000));
    EXPECT_EQ(RingLines(d), (std::vector<std::string>{"hello\n", "world\n"}));
    EXPECT_EQ(d->fonts.size, 9) << "the engine set the saved display font size";

    // 4098 is UM_ENABLE on the client and UM_SETFONTSIZE on the display.
    SendMsg(client, UM_DISABLE);
    // Seeing 1 first proves that the 0 after the next message comes from that message and was not
    // there all along.
    EXPECT_EQ(g_app.busy.load(), 1u);
    SendMsg(client, MSG_USER + 2);
    EXPECT_EQ(g_app.busy.load(), 0u);
    // The same number sent to the other window must change the font and leave busy alone. SendMsg
    // returns after the handling, so the results can be checked at once, unlike with PostMsg.
    EXPECT_EQ(SendMsg(g_app.display, MSG_USER + 2, 12), 1u);
    EXPECT_EQ(d->fonts.size, 12);
    EXPECT_EQ(g_app.busy.load(), 0u);

    g_profile.comTimeout = 14;
    PostMsg(client, MSG_SAVEAPPLICATION);
    // The order of the condition matters: the file is read only once busy is 0, not in the middle
    // of the save.
    ASSERT_TRUE(ProcessEventsUntil(
        [] { return g_app.busy.load() == 0 && StoredProfile().comTimeout == 14; }, 5000));

    // No save is requested after this change, so 33 can reach the file only through the close.
    g_profile.comSpecialTimeout = 33;
    PostMsg(client, MSG_CLOSE);
    ASSERT_TRUE(ProcessEventsUntil([] { return !EngineThreadRunning(); }, 10000));
    EXPECT_EQ(g_app.closing.load(), 1u);
    EXPECT_FALSE(IsWindow(g_app.display)) << "the engine destroyed the display";
    UserProfileStruct saved = StoredProfile();
    EXPECT_EQ(saved.comSpecialTimeout, 33);
    // Compares every byte of the record, so a field that differs between memory and file fails
    // even if it is not named here.
    EXPECT_EQ(std::memcmp(&saved, &g_profile, sizeof saved), 0);
    // The text after << is evaluated only on failure, when there is at least one box, so front()
    // is not called on an empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    DestroyWindow(frame); // also ends the shutdown watchdog
    SetDesktopRecorder({});
    fs::current_path(previous);
    RemoveTestDir(made);
}
