// Posting and sending messages, the queues and loops of other threads, the default handling.
#include "platform/ui/application.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/thread_queue.h"

#include <QApplication>
#include <cassert>
#include <memory>

namespace {
// Routes each message to the thread that serves its window: through a ThreadQueue where the window
// has one, otherwise as an event posted to the user-interface thread. A post does not wait for the
// procedure; a send calls it directly on the serving thread, or waits on a latch from another. A
// thread other than the user-interface one needs CreateMessageQueue before RunMessageLoop.
thread_local std::unique_ptr<ThreadQueue> t_queue;

struct MsgEvent : UiEvent {
    MsgEvent(Window w_, Msg msg_, MsgParam a, MsgParam b) : w(w_), msg(msg_), mp1(a), mp2(b) {}
    MsgResult serve() override {
        // Ends Qt's loop without reaching a window procedure, so the handle plays no part here.
        if (msg == MSG_QUIT) {
            QCoreApplication::exit(0);
            return 0;
        }
        return Deliver(w, msg, mp1, mp2);
    }
    Window w;
    Msg msg;
    MsgParam mp1, mp2;
};

MsgResult SendAcross(const WindowEntry &e, Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    auto latch = std::make_shared<SendLatch>();
    if (e.queue) {
        // A refused message would leave the latch uncompleted, so the send gives 0 instead of
        // waiting.
        if (!e.queue->push({w, msg, mp1, mp2, latch}))
            return 0;
        return latch->wait();
    }
    auto *ev = new MsgEvent(w, msg, mp1, mp2);
    ev->latch = latch;
    PostToUi(ev);
    return latch->wait();
}
} // namespace

bool PostMsg(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return false;
    if (e.queue)
        return e.queue->push({w, msg, mp1, mp2, nullptr});
    if (!QCoreApplication::instance())
        return false;
    PostToUi(new MsgEvent(w, msg, mp1, mp2));
    return true;
}

MsgResult SendMsg(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return 0;
    // On a thread without a queue t_queue is null and so never equals a window's queue.
    bool sameThread = e.queue ? e.queue == t_queue.get() : OnUiThread();
    if (sameThread)
        return Deliver(w, msg, mp1, mp2);
    // The user-interface thread never waits on the engine; a send that way could deadlock
    // against the engine's own sends to the user interface.
    assert(!(e.queue && OnUiThread()) && "user-interface thread sent to an engine window");
    return SendAcross(e, w, msg, mp1, mp2);
}

MsgResult DefaultProc(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return 0;
    if (const WinKindOps *ops = KindOps(e.kind); ops && ops->defaultProc)
        return ops->defaultProc(w, msg, mp1, mp2);
    if (msg == MSG_CLOSE)
        PostMsg(w, MSG_QUIT);
    return 0;
}

bool CreateMessageQueue() {
    if (!t_queue)
        t_queue = std::make_unique<ThreadQueue>();
    return true;
}

void DestroyMessageQueue() {
    if (!t_queue)
        return;
    // The queue is freed last, because window entries point at it until they are removed.
    t_queue->shutdown();
    RemoveWindowsOfQueue(t_queue.get());
    t_queue.reset();
}

ThreadQueue *CurrentThreadQueue() {
    return t_queue.get();
}

void RunMessageLoop() {
    if (OnUiThread()) {
        // QCoreApplication::exit does nothing before exec starts, so an earlier shutdown has to be
        // checked here.
        if (!ShutdownSignalled())
            QApplication::exec();
        return;
    }
    if (!t_queue)
        return;
    QueuedMsg m;
    while (t_queue->next(&m)) {
        if (m.msg == MSG_QUIT) {
            // MSG_QUIT may have been sent rather than posted; its sender would wait on if the loop
            // ended without completing the latch.
            if (m.latch)
                m.latch->complete(0);
            return;
        }
        MsgResult r = Deliver(m.w, m.msg, m.mp1, m.mp2);
        if (m.latch)
            m.latch->complete(r);
    }
}
