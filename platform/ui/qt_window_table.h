// Private to the window layer: the handle table, the kinds' operations, delivery to procedures.
#pragma once

#include "platform/ui/window.h"

#include <QPointer>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class QObject;
class QTimer;
class QWidget;
struct ThreadQueue;

enum class WinKind { Object, Proc, Entry, Frame, Dialog, Control };
constexpr size_t kWinKindCount = size_t(WinKind::Control) + 1;

// What windows of one kind do that the others do not. The file of a kind registers its
// operations; a kind that registers none, or leaves one out, gets the plain handling.
struct WinKindOps {
    // DefaultProc of the kind's windows. Plain: MSG_CLOSE ends the program's loop.
    WindowProc defaultProc = nullptr;
    // Lets go of what the kind's window holds in the table beside its own handle (a dialog's
    // controls), once its procedure had MSG_DESTROY. Plain: nothing.
    void (*destroyParts)(Window w) = nullptr;
};
// Registers the operations of `kind`; `ops` lives as long as the program. Returns true, so
// a kind's file can register when it is loaded.
bool RegisterWinKind(WinKind kind, const WinKindOps *ops);
// The operations `kind` registered, or null.
const WinKindOps *KindOps(WinKind kind);

struct WindowEntry {
    uint16_t generation = 0;
    bool used = false;
    WinKind kind = WinKind::Object;
    std::string cls;
    WindowProc proc = nullptr;
    uintptr_t word = 0;
    uint32_t id = 0;
    Window parent = 0;
    Window owner = 0;
    ThreadQueue *queue = nullptr; // object windows: the serving thread's queue
    QPointer<QObject> obj;        // user-interface windows: the widget
    std::map<uint32_t, QTimer *> timers;
};

// The procedure of a registered class, or null.
WindowProc ClassProc(std::string_view cls);
// Enters a window and returns its handle; 0 when the table is full.
Window AddWindow(WindowEntry e);
// Adds a user-interface window for `obj` (already created) and returns its handle.
Window AddUiWindow(WinKind kind, QObject *obj, std::string_view cls, WindowProc proc, Window parent,
                   Window owner, uint32_t id);
// Looks up a live handle; the copy is taken under the table's lock.
bool LookupWindow(Window w, WindowEntry *out);
// Runs `fn` on the live window's entry under the table's lock; false when w is not one.
bool WithWindowEntry(Window w, const std::function<void(WindowEntry &)> &fn);
// Takes the window out of the table and deletes its timers.
void RemoveWindow(Window w);
// Takes every window served by `queue` out of the table.
void RemoveWindowsOfQueue(const ThreadQueue *queue);
// The handle of the window `obj` belongs to (its own, or its nearest parent's).
Window HandleOfObject(const QObject *obj);
QWidget *WidgetOf(Window w);
// Calls the window's current procedure on this thread.
MsgResult Deliver(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
