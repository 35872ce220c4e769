// Menu bar and accelerator table 3 of the main frame: ids, texts and submenus as the user
// sees them, and which keys reach which command.
#include "platform/ui/keys.h"
#include "resources/menu_ids.h"
#include "resources/resources.h"

#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One menu row in a form that can be compared. The nesting is flat: a row names its submenu by the
// parent's id, and parent 0 puts it on the bar itself, as with 377, 376 and 510. Holding the text
// as a std::string makes a comparison look at the characters, not at the template's pointers.
struct Item {
    uint32_t id, parent;
    std::string text; // empty: a separator
};

// Keeps the template's order, so a comparison of the result also checks the order of the items. A
// null text has to become "" here, because a std::string must not be built from a null pointer.
std::vector<Item> MenuItems(const MenuTemplate &t) {
    std::vector<Item> out;
    for (const MenuItemTemplate &i : t.items)
        out.push_back({i.id, i.parent, i.text ? i.text : ""});
    return out;
}

// EXPECT_EQ on two vectors compares their elements with this operator. It has to stay in the
// namespace of Item to be found from inside the library.
bool operator==(const Item &a, const Item &b) {
    return a.id == b.id && a.parent == b.parent && a.text == b.text;
}

// GoogleTest finds this by argument type and uses it when a comparison fails; a row then reads
// like 466/377 "Heuristics..." and not as raw bytes.
void PrintTo(const Item &i, std::ostream *os) {
    *os << i.id << "/" << i.parent << " \"" << i.text << "\"";
}

} // namespace

TEST(MainMenu, ItemsInTheirSubmenusWithTheirTexts) {
    const MenuTemplate *t = FindMenuTemplate(ID_FRAME_RESOURCE);
    ASSERT_NE(t, nullptr);
    // Separators share id 0, so only their position and their parent tell one from another.
    const std::vector<Item> expected = {
        {377, 0, "~File"},
        {325, 377, "~Parameters... \tAlt-P"},
        {326, 377, "~Logging...\tAlt-L"},
        {327, 377, "~H files... \tAlt-H"},
        {400, 377, "F ~keys... \tAlt-K"},
        {105, 377, "D~isplay/Print params... \tAlt-I"},
        {466, 377, "Heuristics..."},
        {484, 377, "Pre~ferences..."},
        {402, 377, "~Save settings"},
        {0, 377, ""},
        {107, 377, "Print marked area..."},
        {108, 377, "Printer setup..."},
        {0, 377, ""},
        {380, 377, "Modem command mode (+++)"},
        {0, 377, ""},
        {382, 377, "~About..."},
        {0, 377, ""},
        {516, 377, "E~xit"},
        {376, 0, "~Edit"},
        {341, 376, "~Struct list... \tAlt-S"},
        {379, 376, "Cop~y \tCtrl-Ins"},
        {517, 376, "~Paste\tShift-Ins"},
        {378, 376, "~Unmark \tAlt-U"},
        {470, 376, "~Review mode \tPgUp"},
        {387, 376, "~Erase all"},
        {114, 376, "~Direct mode\tAlt-D"},
        {0, 376, ""},
        {496, 376, "Send ~break\tAlt-B"},
        {497, 376, "SysRq...\tAlt-Q"},
        {510, 0, "~View"},
        {511, 510, "He~x view\tAlt-X"},
        {0, 510, ""},
        {512, 510, "Zoom ~in\tCtrl-+"},
        {513, 510, "Zoom ~out\tCtrl--"},
        {514, 510, "~Normal size\tCtrl-0"},
        {0, 510, ""},
        {515, 510, "~Dark theme"},
    };
    // One comparison of the whole list: a missing, added or moved item fails as surely as a
    // changed text.
    EXPECT_EQ(MenuItems(*t), expected);
}

TEST(MainMenu, AcceleratorsReachTheirCommands) {
    const MenuTemplate *t = FindMenuTemplate(ID_FRAME_RESOURCE);
    ASSERT_NE(t, nullptr);
    struct Accel {
        uint32_t key, mods, command;
        bool virtualKey;
    };
    // Copy (379) is reached by three entries: Alt-Y, Ctrl-Insert and Ctrl-Shift-C. Only the Insert
    // entry is marked as a virtual key; the others are given as characters.
    const Accel expected[] = {
        {'P', KF_ALT, 325, false},
        {'L', KF_ALT, 326, false},
        {'H', KF_ALT, 327, false},
        {'K', KF_ALT, 400, false},
        {'I', KF_ALT, 105, false},
        {'S', KF_ALT, 341, false},
        {'U', KF_ALT, 378, false},
        {'D', KF_ALT, 114, false},
        {'Y', KF_ALT, 379, false},
        {VK_INSERT, KF_CTRL, 379, true},
        {'B', KF_ALT, 496, false},
        {'Q', KF_ALT, 497, false},
        {'C', KF_CTRL | KF_SHIFT, 379, false},
        {'X', KF_ALT, 511, false},
    };
    // This must stop the test on a mismatch, since the loop below indexes the template's table by
    // the length of the expected one.
    ASSERT_EQ(t->accelerators.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t->accelerators[i].key, expected[i].key);
        EXPECT_EQ(t->accelerators[i].mods, expected[i].mods);
        EXPECT_EQ(t->accelerators[i].command, expected[i].command);
        EXPECT_EQ(t->accelerators[i].virtualKey, expected[i].virtualKey);
    }
    // Every accelerator names an item of the menu.
    for (const AccelTemplate &a : t->accelerators) {
        // The search is by id over the same template, so Alt-X with command 511 is satisfied by
        // the "He~x view" row.
        bool found = false;
        for (const MenuItemTemplate &i : t->items)
            found = found || i.id == a.command;
        EXPECT_TRUE(found) << a.command;
    }
}
