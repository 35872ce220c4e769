// Creating and destroying windows of a class: procedure windows and object windows.
#include "platform/ui/qt_proc_window.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/thread_queue.h"

#include <QObject>
#include <QWidget>

// Makes windows along two paths and takes them down again. A call with a parent, or from the
// user-interface thread, builds a Qt object there through RunOnUi; a parentless call from another
// thread enters a window served by that thread's own queue. Both paths then send MSG_CREATE to the
// class procedure, and DestroyWindow sends MSG_DESTROY while the handle still works.
Window CreateWindow(std::string_view cls, Window parent, Window owner, uint32_t id,
                    MsgParam createParam) {
    WindowProc proc = ClassProc(cls);
    if (!proc)
        return 0;
    if (parent == 0 && !OnUiThread())
        return CreateObjectWindow(cls, createParam);
    Window w = 0;
    RunOnUi([&] {
        if (QWidget *parentWidget = WidgetOf(parent))
            w = CreateProcWindow(parentWidget, cls, proc, parent, owner, id);
        else
            w = AddUiWindow(WinKind::Object, new QObject(UiDispatcher()), cls, proc, parent, owner,
                            id);
    });
    // Runs on the calling thread, even when the widget was made on the other one. The result is
    // ignored, so a procedure cannot refuse its creation.
    if (w)
        proc(w, MSG_CREATE, createParam, 0);
    return w;
}

Window CreateObjectWindow(std::string_view cls, MsgParam createParam) {
    WindowProc proc = ClassProc(cls);
    if (!proc)
        return 0;
    if (OnUiThread())
        return CreateWindow(cls, 0, 0, 0, createParam);
    if (!CurrentThreadQueue())
        CreateMessageQueue();
    WindowEntry e;
    e.kind = WinKind::Object;
    e.cls = std::string(cls);
    e.proc = proc;
    e.queue = CurrentThreadQueue();
    Window w = AddWindow(std::move(e));
    if (w)
        proc(w, MSG_CREATE, createParam, 0);
    return w;
}

void DestroyWindow(Window w) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return;
    if (e.queue) {
        Deliver(w, MSG_DESTROY, 0, 0);
        RemoveWindow(w);
        return;
    }
    RunOnUi([w] {
        WindowEntry cur;
        // Looked up again, since the window may have gone before this ran, and only a lookup on
        // this thread fills in `obj`.
        if (!LookupWindow(w, &cur))
            return;
        Deliver(w, MSG_DESTROY, 0, 0);
        if (const WinKindOps *ops = KindOps(cur.kind); ops && ops->destroyParts)
            ops->destroyParts(w);
        RemoveWindow(w);
        if (QObject *obj = cur.obj.data()) {
            if (auto *wgt = qobject_cast<QWidget *>(obj))
                wgt->hide();
            // Deletion waits for the event loop, because one of the widget's own handlers may be
            // running now; hide() makes it vanish at once.
            obj->deleteLater();
        }
    });
}
