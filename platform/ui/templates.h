// Resource record types: menus, accelerators and dialog templates, interpreted by the platform.
#pragma once

#include <cstdint>
#include <span>

enum class ControlKind : uint8_t {
    Static,    // label
    Entry,     // single-line entry field
    ComboList, // drop-down list only
    ComboEdit, // drop-down list with an editable entry field
    ListBox,
    CheckBox, // automatic check box
    Radio,    // automatic radio button
    PushButton,
    GroupBox,
    HelpButton, // opens the dialog's help panel; never reaches the dialog procedure
};

enum : uint32_t {
    CS_DEFAULT = 0x01,    // default push button
    CS_GROUPSTART = 0x02, // first radio button of its group
    CS_MULTILINE = 0x04,  // read-only multi-line text (About-style statics)
};

struct ControlTemplate {
    uint32_t id;
    ControlKind kind;
    const char *text;
    int16_t x, y, width, height; // dialog units: 1/4 character wide, 1/8 character high,
                                 // lower-left origin
    uint32_t style;
};

struct DialogTemplate {
    uint32_t id;
    const char *caption;
    int16_t width, height; // dialog units
    uint32_t helpPanel;    // 0: none
    std::span<const ControlTemplate> controls;
};

struct MenuItemTemplate {
    uint32_t id;
    uint32_t parent;  // 0: top level of the menu bar
    const char *text; // "~" marks the mnemonic, "\t" starts the accelerator text; null: separator
};

struct AccelTemplate {
    uint32_t key;  // upper-case letter, or a VirtualKey with ACCEL_VIRTUAL
    uint32_t mods; // KF_CTRL / KF_ALT / KF_SHIFT
    uint32_t command;
    bool virtualKey;
};

struct MenuTemplate {
    uint32_t id;
    std::span<const MenuItemTemplate> items;
    std::span<const AccelTemplate> accelerators;
    uint32_t helpPanel; // the frame's help panel (F1); 0: none
};

// Where the platform looks templates up by id. The resources sit above the platform, so the
// program hands their lookups over once at start-up (tests do the same); without them, or
// for an unknown id, there is no template.
struct ResourceLookup {
    const DialogTemplate *(*dialog)(uint32_t id) = nullptr;
    const MenuTemplate *(*menu)(uint32_t id) = nullptr;
};
void InstallResourceLookup(const ResourceLookup &lookup);
const DialogTemplate *LookUpDialogTemplate(uint32_t id);
const MenuTemplate *LookUpMenuTemplate(uint32_t id);
