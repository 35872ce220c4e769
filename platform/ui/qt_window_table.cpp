// The handle table: windows, classes, kinds, window words, ids, parents, owners and procedures.
#include "platform/ui/qt_window_table.h"

#include "platform/ui/qt_ui_thread.h"

#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace {
// Keeps the windows in a vector of slots and names them by handles that join a slot's index with
// its generation, so an old handle does not match the slot's next window. g_tableLock guards the
// slots and the class map; it is not recursive, so Deliver copies the procedure under it and calls
// it after letting go. AddWindow begins a handle's life and RemoveWindow ends it. A user-interface
// window also carries its handle as a property of its Qt object, which leads from a widget back to
// the table.
std::mutex g_tableLock;
std::vector<WindowEntry> g_table(1); // slot 0 is never used
std::map<std::string, WindowProc, std::less<>> g_classes;
// Filled while the kinds' files are loaded, before any window exists.
constinit std::array<std::atomic<const WinKindOps *>, kWinKindCount> g_kinds{};

constexpr Window MakeHandle(uint32_t index, uint16_t gen) {
    // Slot 5 in generation 2 gives 0x00020005.
    return (uint32_t(gen) << 16) | index;
}
constexpr uint32_t HandleIndex(Window w) {
    return w & 0xFFFF;
}
constexpr uint16_t HandleGen(Window w) {
    return uint16_t(w >> 16);
}

// Caller holds g_tableLock.
WindowEntry *Find(Window w) {
    uint32_t i = HandleIndex(w);
    if (w == 0 || i >= g_table.size())
        return nullptr;
    WindowEntry &e = g_table[i];
    // When slot 5 has moved on to generation 3, handle 0x00020005 finds nothing. The pointer holds
    // only under the lock, since a growing table moves its entries.
    return e.used && e.generation == HandleGen(w) ? &e : nullptr;
}
} // namespace

bool RegisterWinKind(WinKind kind, const WinKindOps *ops) {
    g_kinds[size_t(kind)].store(ops);
    return true;
}

const WinKindOps *KindOps(WinKind kind) {
    return g_kinds[size_t(kind)].load();
}

bool RegisterWindowClass(std::string_view name, WindowProc proc) {
    std::lock_guard lock(g_tableLock);
    // A name already registered keeps its first procedure, and the result is false.
    return g_classes.emplace(std::string(name), proc).second;
}

WindowProc ClassProc(std::string_view cls) {
    std::lock_guard lock(g_tableLock);
    auto it = g_classes.find(cls);
    return it == g_classes.end() ? nullptr : it->second;
}

Window AddWindow(WindowEntry e) {
    std::lock_guard lock(g_tableLock);
    uint32_t index = 0;
    // The lowest free slot is taken again before the table grows.
    for (uint32_t i = 1; i < g_table.size(); ++i)
        if (!g_table[i].used) {
            index = i;
            break;
        }
    if (index == 0) {
        // Keeps the index within the handle's lower 16 bits: the highest one given out is 0xFFFE.
        if (g_table.size() >= 0xFFFF)
            return 0;
        index = uint32_t(g_table.size());
        g_table.emplace_back();
    }
    // Counts on from the slot's previous window; after 65535 the sum wraps to 0 and becomes 1.
    uint16_t gen = uint16_t(g_table[index].generation + 1);
    if (gen == 0)
        gen = 1; // generation 0 never names a window, so handle 0 stays "none"
    e.generation = gen;
    e.used = true;
    g_table[index] = std::move(e);
    return MakeHandle(index, gen);
}

Window AddUiWindow(WinKind kind, QObject *obj, std::string_view cls, WindowProc proc, Window parent,
                   Window owner, uint32_t id) {
    WindowEntry e;
    e.kind = kind;
    e.obj = obj;
    e.cls = std::string(cls);
    e.proc = proc;
    e.parent = parent;
    e.owner = owner;
    e.id = id;
    Window w = AddWindow(std::move(e));
    // The handle is known only now; HandleOfObject reads it back from this property.
    if (obj)
        obj->setProperty("zelvonHandle", QVariant::fromValue<uint>(w));
    return w;
}

bool LookupWindow(Window w, WindowEntry *out) {
    std::lock_guard lock(g_tableLock);
    WindowEntry *e = Find(w);
    if (!e)
        return false;
    // The widget is the user-interface thread's alone: a guarded pointer copied on another
    // thread would count references while that thread deletes the widget.
    if (OnUiThread()) {
        *out = *e;
    } else {
        // Moving the pointer out and back touches no reference count. The caller's copy has an
        // empty `obj`, so WidgetOf gives null off the user-interface thread.
        QPointer<QObject> widget = std::move(e->obj);
        *out = *e;
        e->obj = std::move(widget);
    }
    return true;
}

bool WithWindowEntry(Window w, const std::function<void(WindowEntry &)> &fn) {
    std::lock_guard lock(g_tableLock);
    WindowEntry *e = Find(w);
    if (!e)
        return false;
    // `fn` must not call functions that take the table's lock, such as LookupWindow or Deliver: it
    // would wait for itself.
    fn(*e);
    return true;
}

void RemoveWindow(Window w) {
    std::map<uint32_t, QTimer *> timers;
    {
        std::lock_guard lock(g_tableLock);
        WindowEntry *e = Find(w);
        if (!e)
            return;
        // Taken out here and deleted below, so no Qt code runs under the lock. The slot's
        // generation stays, for AddWindow to count on from.
        timers.swap(e->timers);
        e->used = false;
        e->obj = nullptr;
        e->queue = nullptr;
    }
    for (auto &[id, t] : timers)
        delete t;
}

void RemoveWindowsOfQueue(const ThreadQueue *queue) {
    // Handles are gathered first because RemoveWindow takes the lock itself. The procedures get no
    // MSG_DESTROY on this path.
    std::vector<Window> stale;
    {
        std::lock_guard lock(g_tableLock);
        for (uint32_t i = 1; i < g_table.size(); ++i)
            if (g_table[i].used && g_table[i].queue == queue)
                stale.push_back(MakeHandle(i, g_table[i].generation));
    }
    for (Window w : stale)
        RemoveWindow(w);
}

Window HandleOfObject(const QObject *obj) {
    // A part inside a window's widget, such as the line edit in a combo box, may have no handle of
    // its own; the search climbs to the nearest parent that has one.
    for (; obj; obj = obj->parent()) {
        QVariant v = obj->property("zelvonHandle");
        if (v.isValid())
            return Window(v.toUInt());
    }
    return 0;
}

QWidget *WidgetOf(Window w) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return nullptr;
    // Null also for a live window whose object is no widget.
    return qobject_cast<QWidget *>(e.obj.data());
}

MsgResult Deliver(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    WindowProc proc;
    {
        std::lock_guard lock(g_tableLock);
        WindowEntry *e = Find(w);
        if (!e || !e->proc)
            return 0;
        // The call comes after the lock is released, so the procedure may itself create, look up
        // or destroy windows.
        proc = e->proc;
    }
    return proc(w, msg, mp1, mp2);
}

bool IsWindow(Window w) {
    std::lock_guard lock(g_tableLock);
    return Find(w) != nullptr;
}

uintptr_t GetWindowWord(Window w) {
    std::lock_guard lock(g_tableLock);
    WindowEntry *e = Find(w);
    // A dead handle gives 0 too, the same as a word never set.
    return e ? e->word : 0;
}

void SetWindowWord(Window w, uintptr_t value) {
    std::lock_guard lock(g_tableLock);
    if (WindowEntry *e = Find(w))
        e->word = value;
}

uint32_t WindowId(Window w) {
    WindowEntry e;
    return LookupWindow(w, &e) ? e.id : 0;
}
Window WindowParent(Window w) {
    WindowEntry e;
    return LookupWindow(w, &e) ? e.parent : 0;
}
Window WindowOwner(Window w) {
    WindowEntry e;
    return LookupWindow(w, &e) ? e.owner : 0;
}

WindowProc SubclassWindow(Window w, WindowProc proc) {
    std::lock_guard lock(g_tableLock);
    WindowEntry *e = Find(w);
    if (!e)
        return nullptr;
    // The new procedure can pass messages on to this one through CallProc.
    WindowProc old = e->proc;
    e->proc = proc;
    return old;
}

MsgResult CallProc(WindowProc proc, Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    return proc ? proc(w, msg, mp1, mp2) : 0;
}
