// Private to the platform's Qt files: the handle table and the helpers they share.
#pragma once

#include "platform/ui/window.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <map>
#include <string>

class QTimer;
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

// Looks up a live handle; the copy is taken under the table's lock.
bool LookupWindow(Window w, WindowEntry *out);
// Adds a user-interface window for `obj` (already created) and returns its handle.
Window AddUiWindow(WinKind kind, QObject *obj, std::string_view cls, WindowProc proc, Window parent,
                   Window owner, uint32_t id);
void RemoveWindow(Window w);
Window HandleOfObject(const QObject *obj);
QWidget *WidgetOf(Window w);
// Calls the window's current procedure on this thread.
MsgResult Deliver(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
// Runs `fn` on the user-interface thread and waits (directly when already there).
void RunOnUi(const std::function<void()> &fn);
// Translates a Qt key event into MSG_KEY parameters; false for keys we do not model.
bool TranslateKey(const class QKeyEvent *e, MsgParam *mp1, MsgParam *mp2);
// Copies Latin-1 text and a terminating zero into buf of `size` bytes; returns the bytes copied.
size_t CopyOut(const class QString &text, char *buf, size_t size);
// Input holds (HoldInput, HoldMenuBar): the widget and its children refuse input; their key
// events go to `keysTo`'s procedure when it is not 0.
void HoldWidget(QWidget *wgt, Window keysTo, bool hold);
bool WidgetHeld(const QWidget *wgt);
// While set, windows that keep their pixels paint afresh into whatever is painted on: a
// render of the window for a test compares the kept pixels with a whole new paint.
extern bool g_paintAfresh;
// Widget height, for flipping between Qt's top-left and our lower-left coordinates.
inline int FlipY(const QWidget *wgt, int y) {
    return wgt->height() - y;
}
