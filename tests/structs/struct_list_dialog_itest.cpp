// The "Struct Tagnames" dialog on real widgets with a real display window: the selection as
// the current structure, the layout view by View, double click and Enter, the letter jump
// through real key events, and reads that never wait for a load holding the tables.
#include "structs/struct_list_dialog.h"

#include "core/app_state.h"
#include "core/display_messages.h"
#include "display/display_window.h"
#include "platform/testing/test_input.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "resources/menu_ids.h"
#include "settings/user_profile.h"
#include "structs/c_parser.h"
#include "structs/layout_model.h"
#include "structs/listing_reader.h"
#include "structs/struct_list.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/display_lines.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace settingstest;
using testkit::RecordingFrame;
using Strings = std::vector<std::string>;

// Runs the dialog on one set of windows made for the whole suite, while SetUp and TearDown point
// g_app at them and reset the profile flags around each test. The layout tables, the list and the
// current structure are global and carry over, so every test first loads or resets what it needs.
// Tests then drive the dialog by item presses and keys, and read back the list selection,
// g_currentStruct and the display lines.
class StructList : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The display class has to be registered before CreateWindow can use it.
        RegisterDisplayClass();
        s_host = new RecordingFrame(800, 600, ID_FRAME_RESOURCE);
        s_frame = s_host->frame();
        s_client = s_host->client();
        s_display = CreateWindow(DISPLAY_CLASS, s_client, s_client, ID_DISPLAY, 0);
        SetWindowRect(s_display, 0, 0, 600, 400);
        s_dialog = LoadStructListDialog(s_client);
    }
    static void TearDownTestSuite() {
        // The dialog and the display go before the host whose client window they were created on.
        DestroyWindow(s_dialog);
        DestroyWindow(s_display);
        delete s_host;
        hReset();
    }
    void SetUp() override {
        g_app.display = s_display;
        g_app.structListDialog = s_dialog;
        saved_ = g_profile.structFlags;
        g_profile.structFlags = STRUCT_FORMATTING_ENABLED;
        // The expected layouts count on a four-byte int: n in struct s has len 0004.
        g_profile.integerSize = 4;
        SetParserDiagnostics(nullptr);
        ASSERT_NE(s_dialog, 0u);
        // The dialog is shared and OK or Cancel in an earlier test leaves it hidden.
        ShowWindow(s_dialog, true);
        SendEraseAll(s_display);
    }
    void TearDown() override {
        SetParserDiagnostics(stderr);
        g_profile.structFlags = saved_;
        g_app.display = 0;
        g_app.structListDialog = 0;
    }

    // Tables from declarations, then the list filled as the engine fills it.
    static void Load(const std::string &declarations) {
        // Each call replaces the tags of the one before: after kFruit, a load of apple and banana
        // alone must no longer find avocado. A failed ASSERT leaves only this helper, so the list
        // is then not refilled and the calling test runs on.
        hLoadKeywords();
        ASSERT_EQ(ParseHeaderText(declarations), 1);
        FillStructList();
    }
    static Strings Tags() { return ListItems(s_dialog, IDC_STRUCT_LIST); }
    static std::string Selected() { return SelectedText(s_dialog, IDC_STRUCT_LIST); }
    static std::string Current() {
        // Null means that no structure is current, as after filling the list from empty tables.
        const StructEntry *s = g_currentStruct.load();
        return s ? s->name : "<none>";
    }
    static Strings Shown() { return testkit::ShownLines(s_display); }
    static bool Key(uint32_t vk, uint32_t ch) {
        // The key goes to the list box itself, not to the dialog, so the list's own handling of
        // letters, arrows and Enter is what gets tested.
        return SimulateKey(DialogItem(s_dialog, IDC_STRUCT_LIST), vk, ch);
    }

    static RecordingFrame *s_host;
    static Window s_frame, s_client, s_display, s_dialog;
    uint32_t saved_ = 0;
};

RecordingFrame *StructList::s_host = nullptr;
Window StructList::s_frame = 0, StructList::s_client = 0, StructList::s_display = 0,
       StructList::s_dialog = 0;

// Declared out of order on purpose of the sort: banana, apple, avocado become items 2, 0 and 1.
// Two tags share the letter a, which the letter jumps need.
const char kFruit[] = "struct banana { int b; };\nstruct apple { char a[4]; };\n"
                      "struct avocado { short v; };\n";

TEST_F(StructList, TheListIsSortedAndItsSelectionIsTheCurrentStructure) {
    Load(kFruit);
    EXPECT_EQ(Tags(), (Strings{"apple", "avocado", "banana"}));
    EXPECT_EQ(Selected(), "apple");
    EXPECT_EQ(Current(), "apple") << "the engine's selection of item 0 made it current";
    ListSelect(s_dialog, IDC_STRUCT_LIST, 2);
    EXPECT_EQ(Current(), "banana");
    PressItem(s_dialog, 1); // OK hides the dialog; the current structure stays
    EXPECT_FALSE(WindowVisible(s_dialog));
    EXPECT_EQ(Current(), "banana");
    ShowWindow(s_dialog, true);
    PressItem(s_dialog, 2);
    EXPECT_FALSE(WindowVisible(s_dialog));
    EXPECT_EQ(Current(), "banana");
}

TEST_F(StructList, LettersJumpToTheNextTagWithOrWithoutAnUnderscore) {
    struct Step {
        uint32_t ch;
        const char *selected;
    };
    struct Case {
        const char *name;
        const char *declarations;
        // Selected before the first step; each later step starts from the tag the previous one
        // reached.
        const char *start;
        std::vector<Step> steps;
    };
    // The search begins after the selection, wraps at the end and ignores case. From banana, a
    // wraps to apple, the next a gives avocado, and a third finds no further a-tag and wraps to
    // apple again.
    const Case cases[] = {
        {"a letter continues from the top",
         kFruit,
         "banana",
         {{'a', "apple"}, {'a', "avocado"}, {'a', "apple"}, {'A', "avocado"}, {'b', "banana"}}},
        {"an underscore and the letter count as the letter",
         "struct zulu { int z; };\nstruct _zeta { int z; };\nstruct alpha { int a; };\n",
         "alpha",
         {{'z', "zulu"}, {'z', "_zeta"}, {'Z', "zulu"}, {'A', "alpha"}}},
        {"the only tag of a letter keeps the selection",
         "struct apple { int a; };\n"
         "struct banana { int b; };\n",
         "apple",
         {{'a', "apple"}, {'c', "apple"}}},
        {"digits and punctuation change nothing",
         kFruit,
         "avocado",
         {{'5', "avocado"}, {'.', "avocado"}, {'_', "avocado"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.declarations);
        ASSERT_TRUE(SelectItem(s_dialog, IDC_STRUCT_LIST, c.start));
        for (const Step &s : c.steps) {
            SCOPED_TRACE(std::string(1, char(s.ch)));
            ASSERT_TRUE(Key(VK_NONE, s.ch));
            EXPECT_EQ(Selected(), s.selected);
            // A jump must move the current structure along with the highlight, since a dump
            // without a tag uses it.
            EXPECT_EQ(Current(), s.selected);
        }
    }
}

TEST_F(StructList, ArrowKeysReachTheListBox) {
    Load(kFruit);
    // Load leaves item 0, apple, selected, so one Down reaches avocado.
    ASSERT_TRUE(Key(VK_DOWN, 0));
    EXPECT_EQ(Selected(), "avocado");
    EXPECT_EQ(Current(), "avocado");
    ASSERT_TRUE(Key(VK_END, 0));
    EXPECT_EQ(Selected(), "banana");
    ASSERT_TRUE(Key(VK_SPACE, ' '));
    EXPECT_EQ(Selected(), "banana");
    ASSERT_TRUE(Key(VK_UP, 0));
    EXPECT_EQ(Current(), "avocado");
}

TEST_F(StructList, ViewDoubleClickAndEnterShowTheLayout) {
    Load("struct s { char name[32]; int n; };\nstruct t { long l; };\n");
    // The size column is the element count and the numbers are hexadecimal: name[32] is 0001 times
    // 0020, so n starts at +0020 and the length is 0x20 + 4 = 0024.
    const Strings layout = {"Structure tag:s\n", " Field name            len size +off\n",
                            " name                 0001 0020 +0000\n",
                            " n                    0004 0001 +0020\n", " Length = 0024\n"};
    PressItem(s_dialog, IDC_STRUCT_VIEW);
    EXPECT_EQ(Shown(), layout);

    SendEraseAll(s_display);
    ASSERT_TRUE(SimulateListDoubleClick(s_dialog, IDC_STRUCT_LIST, 1));
    EXPECT_EQ(Selected(), "t");
    EXPECT_EQ(Shown(), (Strings{"Structure tag:t\n", " Field name            len size +off\n",
                                " l                    0004 0001 +0000\n", " Length = 0004\n"}));

    SendEraseAll(s_display);
    ASSERT_TRUE(SelectItem(s_dialog, IDC_STRUCT_LIST, "s"));
    // The preceding erase matters here: the lines compared next can then come only from Enter.
    ASSERT_TRUE(Key(VK_NEWLINE, '\r'));
    EXPECT_EQ(Shown(), layout);
    EXPECT_TRUE(WindowVisible(s_dialog)) << "Enter in the list does not press OK";
}

TEST_F(StructList, ListingLayoutsViewWithOffsets) {
    g_profile.structFlags = STRUCT_FORMATTING_ENABLED | USE_LISTING_PARSER;
    // This test bypasses Load, so it empties the tables itself before reading the listing.
    hReset();
    // The first two columns are offset and length. They reappear in the view as +off and len,
    // without the element count and closing length line of a parsed structure.
    ASSERT_EQ(ReadListingText("Aggregate layout structure KSEM length (bytes) 8\n"
                              "|      0 |      4 | ULONG                | ks_count        |\n"
                              "|      4 |      4 | struct TCB *         | ks_owner        |\n"),
              1);
    FillStructList();
    PressItem(s_dialog, IDC_STRUCT_VIEW);
    EXPECT_EQ(Shown(), (Strings{"Structure tag:KSEM\n", " Field name           +off   len\n",
                                " ks_count             +0000 0004\n",
                                " ks_owner             +0004 0004\n"}));
}

TEST_F(StructList, AnEmptyListShowsNothing) {
    hReset();
    FillStructList();
    EXPECT_TRUE(Tags().empty());
    EXPECT_EQ(Current(), "<none>");
    // With nothing selected, View must add no line; the final check covers this press and both
    // keys.
    PressItem(s_dialog, IDC_STRUCT_VIEW);
    EXPECT_FALSE(SimulateListDoubleClick(s_dialog, IDC_STRUCT_LIST, 0));
    ASSERT_TRUE(Key(VK_NEWLINE, '\r'));
    ASSERT_TRUE(Key(VK_NONE, 'a'));
    EXPECT_TRUE(Shown().empty());
}

// While a load holds the tables, the dialog neither reads them nor waits for them.
TEST_F(StructList, ReadsDuringALoadDoNothingAndNeverWait) {
    Load(kFruit);
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread load([&] {
        // Stands in for the engine's load. The tables stay locked through the wait below, because
        // cv.wait releases only m.
        std::unique_lock tables(g_layoutLock);
        std::unique_lock lk(m);
        held = true;
        cv.notify_all();
        cv.wait(lk, [&] { return release; });
    });
    {
        std::unique_lock lk(m);
        // Without this wait the presses could run before the thread has the lock, and the test
        // would prove nothing.
        cv.wait(lk, [&] { return held; });
    }
    const auto start = std::chrono::steady_clock::now();
    // The highlight moves to banana, but the lookup that would make it current is skipped, so
    // apple stays current.
    ListSelect(s_dialog, IDC_STRUCT_LIST, 2);
    PressItem(s_dialog, IDC_STRUCT_VIEW);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Current(), "apple") << "no lookup while the tables are rebuilt";
    EXPECT_TRUE(Shown().empty());
    // The lock is released only further down, so a dialog that blocked on it would hang here; the
    // limit catches a wait that times out.
    EXPECT_LT(took, std::chrono::seconds(2));
    {
        std::lock_guard lk(m);
        release = true;
    }
    cv.notify_all();
    // After the join the tables are free again, so the next View can read them.
    load.join();
    PressItem(s_dialog, IDC_STRUCT_VIEW);
    // View follows the list's selection, which moved to banana during the load although the
    // current structure did not.
    EXPECT_EQ(Shown().front(), "Structure tag:banana\n");
}

} // namespace
