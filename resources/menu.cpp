// Menu bar and accelerator table 3 of the main frame.
#include "platform/ui/keys.h"
#include "resources/help_ids.h"
#include "resources/menu_ids.h"
#include "resources/resources.h"

// Holds the main frame's menu bar and its shortcut keys as constant tables, and finds them by
// resource id. The menu is a flat list: an entry with parent 0 is a top-level menu, others name
// their parent's id, and a null text with id 0 is a separator. The text after a tab only names a
// shortcut; its key is bound in the accelerator table, so the two change together, as with Alt-P
// for CMD_PARAMETERS.
static constexpr MenuItemTemplate kMainMenu[] = {
    {MENU_FILE, 0, "~File"},
    {CMD_PARAMETERS, MENU_FILE, "~Parameters... \tAlt-P"},
    {CMD_LOGGING, MENU_FILE, "~Logging...\tAlt-L"},
    {CMD_HFILES, MENU_FILE, "~H files... \tAlt-H"},
    {CMD_FKEYS, MENU_FILE, "F ~keys... \tAlt-K"},
    {CMD_PRESENTATION, MENU_FILE, "D~isplay/Print params... \tAlt-I"},
    {CMD_HEURISTICS, MENU_FILE, "Heuristics..."},
    {CMD_PREFERENCES, MENU_FILE, "Pre~ferences..."},
    {CMD_SAVE_SETTINGS, MENU_FILE, "~Save settings"},
    {0, MENU_FILE, nullptr},
    {CMD_PRINT_MARKED, MENU_FILE, "Print marked area..."},
    {CMD_PRINTER_SETUP, MENU_FILE, "Printer setup..."},
    {0, MENU_FILE, nullptr},
    {CMD_MODEM, MENU_FILE, "Modem command mode (+++)"},
    {0, MENU_FILE, nullptr},
    {CMD_ABOUT, MENU_FILE, "~About..."},
    {0, MENU_FILE, nullptr},
    {CMD_EXIT, MENU_FILE, "E~xit"},
    {MENU_EDIT, 0, "~Edit"},
    {CMD_STRUCT_LIST, MENU_EDIT, "~Struct list... \tAlt-S"},
    {CMD_COPY, MENU_EDIT, "Cop~y \tCtrl-Ins"},
    {CMD_PASTE, MENU_EDIT, "~Paste\tShift-Ins"},
    {CMD_UNMARK, MENU_EDIT, "~Unmark \tAlt-U"},
    {CMD_REVIEW, MENU_EDIT, "~Review mode \tPgUp"},
    {CMD_ERASE, MENU_EDIT, "~Erase all"},
    {CMD_DIRECT, MENU_EDIT, "~Direct mode\tAlt-D"},
    {0, MENU_EDIT, nullptr},
    {CMD_SEND_BREAK, MENU_EDIT, "Send ~break\tAlt-B"},
    {CMD_SYSRQ, MENU_EDIT, "SysRq...\tAlt-Q"},
    {MENU_VIEW, 0, "~View"},
    {CMD_HEX_VIEW, MENU_VIEW, "He~x view\tAlt-X"},
    {0, MENU_VIEW, nullptr},
    {CMD_ZOOM_IN, MENU_VIEW, "Zoom ~in\tCtrl-+"},
    {CMD_ZOOM_OUT, MENU_VIEW, "Zoom ~out\tCtrl--"},
    {CMD_ZOOM_NORMAL, MENU_VIEW, "~Normal size\tCtrl-0"},
    {0, MENU_VIEW, nullptr},
    {CMD_DARK_THEME, MENU_VIEW, "~Dark theme"},
};

// Letters match either case, since the shortcut is matched on the key, not the character.
static constexpr AccelTemplate kMainAccelerators[] = {
    {'P', KF_ALT, CMD_PARAMETERS, false},
    {'L', KF_ALT, CMD_LOGGING, false},
    {'H', KF_ALT, CMD_HFILES, false},
    {'K', KF_ALT, CMD_FKEYS, false},
    {'I', KF_ALT, CMD_PRESENTATION, false},
    {'S', KF_ALT, CMD_STRUCT_LIST, false},
    {'U', KF_ALT, CMD_UNMARK, false},
    {'D', KF_ALT, CMD_DIRECT, false},
    {'Y', KF_ALT, CMD_COPY, false},
    {VK_INSERT, KF_CTRL, CMD_COPY, true},
    {'B', KF_ALT, CMD_SEND_BREAK, false},
    {'Q', KF_ALT, CMD_SYSRQ, false},
    {'C', KF_CTRL | KF_SHIFT, CMD_COPY, false},
    {'X', KF_ALT, CMD_HEX_VIEW, false},
};

// Ties the menu, its accelerators and the frame's help panel to one id. Ids must differ between
// rows, because the search stops at the first match.
static constexpr MenuTemplate kMenus[] = {
    {ID_FRAME_RESOURCE, kMainMenu, kMainAccelerators, HELP_MAIN}};

// The result points into the static table, so it stays valid while the program runs and the caller
// must not free it.
const MenuTemplate *FindMenuTemplate(uint32_t id) {
    // Taken by reference because the address of m is returned; a copy would be gone after the
    // return.
    for (const MenuTemplate &m : kMenus)
        if (m.id == id)
            return &m;
    // No menu has this id, so callers check for null first.
    return nullptr;
}
