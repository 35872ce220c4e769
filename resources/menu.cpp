// Menu bar and accelerator table 3 of the main frame.
#include "platform/keys.h"
#include "resources/resources.h"

namespace {
constexpr MenuItemTemplate kMainMenu[] = {
    {377, 0, "~File"},
    {325, 377, "~Parameters... \tAlt-P"},
    {326, 377, "~Logging...\tAlt-L"},
    {327, 377, "~H files... \tAlt-H"},
    {400, 377, "F ~keys... \tAlt-K"},
    {105, 377, "D~isplay/Print params... \tAlt-I"},
    {466, 377, "Heuristics..."},
    {402, 377, "~Save settings"},
    {0, 377, nullptr},
    {107, 377, "Print marked area..."},
    {108, 377, "Printer setup..."},
    {0, 377, nullptr},
    {380, 377, "Modem command mode (+++)"},
    {0, 377, nullptr},
    {382, 377, "~About..."},
    {376, 0, "~Edit"},
    {341, 376, "~Struct list... \tAlt-S"},
    {379, 376, "Cop~y \tCtrl-Ins"},
    {378, 376, "~Unmark \tAlt-U"},
    {470, 376, "~Review mode \tPgUp"},
    {387, 376, "~Erase all"},
    {114, 376, "~Direct mode\tAlt-D"},
};

// Letters match either case, since the shortcut is matched on the key, not the character.
constexpr AccelTemplate kMainAccelerators[] = {
    {'P', KF_ALT, 325, false},       {'L', KF_ALT, 326, false}, {'H', KF_ALT, 327, false},
    {'K', KF_ALT, 400, false},       {'I', KF_ALT, 105, false}, {'S', KF_ALT, 341, false},
    {'U', KF_ALT, 378, false},       {'D', KF_ALT, 114, false}, {'Y', KF_ALT, 379, false},
    {VK_INSERT, KF_CTRL, 379, true},
};

constexpr MenuTemplate kMenus[] = {{3, kMainMenu, kMainAccelerators, 372}};
} // namespace

const MenuTemplate *FindMenuTemplate(uint32_t id) {
    for (const MenuTemplate &m : kMenus)
        if (m.id == id)
            return &m;
    return nullptr;
}
