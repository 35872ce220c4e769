// The template lookups the program hands to the platform at start-up.
#include "platform/ui/templates.h"

#include <atomic>

// Keeps the program's two template lookups in atomics, so threads can use them without a lock;
// InstallResourceLookup comes first.
static std::atomic<const DialogTemplate *(*)(uint32_t)> g_dialogLookup{nullptr};
static std::atomic<const MenuTemplate *(*)(uint32_t)> g_menuLookup{nullptr};

void InstallResourceLookup(const ResourceLookup &lookup) {
    g_dialogLookup = lookup.dialog;
    g_menuLookup = lookup.menu;
}

const DialogTemplate *LookUpDialogTemplate(uint32_t id) {
    // Loaded once, so the function tested is also the one called.
    auto find = g_dialogLookup.load();
    return find ? find(id) : nullptr;
}

const MenuTemplate *LookUpMenuTemplate(uint32_t id) {
    auto find = g_menuLookup.load();
    return find ? find(id) : nullptr;
}
