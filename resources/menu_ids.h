// Ids of the frame resource and of its menu bar: submenus and commands.
#pragma once

#include <cstdint>

// The frame's menu bar, accelerator table, icon and help table share this resource id.
constexpr uint32_t ID_FRAME_RESOURCE = 3;

enum MenuId : uint32_t {
    MENU_FILE = 377,
    CMD_PARAMETERS = 325,
    CMD_LOGGING = 326,
    CMD_HFILES = 327,
    CMD_FKEYS = 400,
    CMD_PRESENTATION = 105,
    CMD_HEURISTICS = 466,
    CMD_PREFERENCES = 484,
    CMD_SAVE_SETTINGS = 402,
    CMD_PRINT_MARKED = 107,
    CMD_PRINTER_SETUP = 108,
    CMD_MODEM = 380,
    CMD_ABOUT = 382,
    MENU_EDIT = 376,
    CMD_STRUCT_LIST = 341,
    CMD_COPY = 379,
    CMD_UNMARK = 378,
    CMD_REVIEW = 470,
    CMD_ERASE = 387,
    CMD_DIRECT = 114,
    CMD_SEND_BREAK = 496,
    CMD_SYSRQ = 497,
    CMD_PASTE = 517,
    CMD_EXIT = 516,
    MENU_VIEW = 510,
    CMD_HEX_VIEW = 511,
    CMD_ZOOM_IN = 512,
    CMD_ZOOM_OUT = 513,
    CMD_ZOOM_NORMAL = 514,
    CMD_DARK_THEME = 515,
};
