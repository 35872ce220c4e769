// The window layer over Qt: handle table, classes, post/send across threads, timers and the
// widget that carries a window procedure.
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/paint.h"
#include "platform/ui/qt_internal.h"
#include "platform/ui/qt_kept_pixels.h"
#include "platform/ui/qt_paint_context.h"
#include "platform/ui/race_annotations.h"
#include "platform/ui/thread_queue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <array>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Keeps a table of windows, named by handles, and routes messages to their procedures. A window
// belongs either to the user-interface thread or to a thread with its own ThreadQueue; the `queue`
// pointer in its entry decides which way a post, send, timer or destroy goes. Deliver reads the
// procedure under the table lock and calls it after letting go, so procedures may call back into
// this layer. Work on widgets requested by other threads goes through RunOnUi, which blocks until
// it is done. Calls and messages for the user-interface thread share one dispatcher and so stay in
// order.
bool g_paintAfresh = false;

namespace {

// Guards g_table and g_classes. It is not recursive: code holding it must use Find, since
// LookupWindow, Deliver and the like lock it themselves.
std::mutex g_tableLock;
std::vector<WindowEntry> g_table(1); // slot 0 is never used
// The transparent comparison lets ClassProc search with a string_view without building a string.
std::map<std::string, WindowProc, std::less<>> g_classes;
// Filled while the kinds' files are loaded, before any window exists.
constinit std::array<std::atomic<const WinKindOps *>, kWinKindCount> g_kinds{};
// Each thread's own queue, null until CreateMessageQueue. Window entries point to it without
// owning it, so they have to be removed before it is freed.
thread_local std::unique_ptr<ThreadQueue> t_queue;

// The generation fills the upper 16 bits and the table index the lower 16: index 5 in generation 2
// gives 0x00020005.
constexpr Window MakeHandle(uint32_t index, uint16_t gen) {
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
    // A handle outlives its window harmlessly: once slot 5 is reused in generation 3, 0x00020005
    // no longer matches. The pointer holds only under the lock, because AddEntry may grow the
    // table and move its entries.
    return e.used && e.generation == HandleGen(w) ? &e : nullptr;
}

// Takes the lowest free slot, or grows the table when there is none. Returns 0 when the table is
// full, which callers pass on as "no window".
Window AddEntry(WindowEntry e) {
    std::lock_guard lock(g_tableLock);
    uint32_t index = 0;
    for (uint32_t i = 1; i < g_table.size(); ++i)
        if (!g_table[i].used) {
            index = i;
            break;
        }
    if (index == 0) {
        // An index has to fit the handle's lower 16 bits; growth stops at 65535 slots, so the
        // highest index is 0xFFFE.
        if (g_table.size() >= 0xFFFF)
            return 0;
        index = uint32_t(g_table.size());
        g_table.emplace_back();
    }
    // Counts on from the slot's previous window, whose generation RemoveWindow leaves in place.
    uint16_t gen = uint16_t(g_table[index].generation + 1);
    if (gen == 0)
        gen = 1; // generation 0 never names a window, so handle 0 stays "none"
    e.generation = gen;
    e.used = true;
    g_table[index] = std::move(e);
    return MakeHandle(index, gen);
}

// The widget whose paint event is running. Qt repaints the children of a painted area by
// itself, so invalidating them from the parent's paint would only start the next paint: an
// endless loop on an idle window.
QWidget *g_painting = nullptr;

const QEvent::Type kMsgEventType = QEvent::Type(QEvent::User + 1);

struct MsgEvent : QEvent {
    MsgEvent(Window w_, Msg msg_, MsgParam a, MsgParam b)
        : QEvent(kMsgEventType), w(w_), msg(msg_), mp1(a), mp2(b) {}
    ~MsgEvent() override {
        // An event dropped unserved (its receiver went away) must not strand its sender.
        if (latch && !completed)
            latch->complete(0);
    }
    Window w;
    Msg msg;
    MsgParam mp1, mp2;
    std::shared_ptr<SendLatch> latch;
    // When set, the event is a call from RunOnUi, and the window and message fields are ignored.
    std::function<void()> call;
    bool completed = false;
};

// One object of the user-interface thread receives every message posted to its windows,
// so posts and sends keep their order whatever the target.
class Dispatcher : public QObject {
  public:
    bool event(QEvent *e) override {
        HandOverTo(e);
        if (e->type() != kMsgEventType)
            return QObject::event(e);
        auto *m = static_cast<MsgEvent *>(e);
        MsgResult r = 0;
        if (m->call)
            m->call();
        else if (m->msg == MSG_QUIT)
            QCoreApplication::exit(0);
        else
            r = Deliver(m->w, m->msg, m->mp1, m->mp2);
        if (m->latch) {
            m->latch->complete(r);
            m->completed = true;
        }
        return true;
    }
};

Dispatcher *TheDispatcher();

// Everything the poster wrote before the post (the parameters' payloads too) is the user-
// interface thread's to read once the event is served.
void PostToUi(MsgEvent *ev) {
    HandOverFrom(static_cast<QEvent *>(ev));
    QCoreApplication::postEvent(TheDispatcher(), ev);
}

// Created on first use and moved to the application's thread, where Qt then serves what is posted
// to it. The application has to exist by the first call, because its thread is asked for here.
Dispatcher *TheDispatcher() {
    static Dispatcher *d = [] {
        auto *p = new Dispatcher;
        p->moveToThread(QCoreApplication::instance()->thread());
        return p;
    }();
    return d;
}

// The widget behind the client and display windows.
class ProcWidget : public QWidget {
  public:
    explicit ProcWidget(QWidget *parent) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }
    Window handle = 0;

    std::unique_ptr<KeptPixels> kept; // KeepWindowPixels

  protected:
    void paintEvent(QPaintEvent *ev) override {
        QPainter painter(this);
        // With kept pixels the procedure is asked only for the region handed back as `due`;
        // without them, or while g_paintAfresh is set, it draws the whole region of the event.
        if (kept && !g_paintAfresh)
            kept->paint(this, &painter, ev->region(),
                        [this](QPainter *p, const QRegion &due) { paintProc(p, due); });
        else
            paintProc(&painter, ev->region());
    }
    void resizeEvent(QResizeEvent *) override {
        // The kept pixels were drawn for the old size, so all of them are marked stale before the
        // procedure hears of the new one.
        if (kept)
            kept->invalidateAll();
        Deliver(handle, MSG_SIZE, MsgParam(width()), MsgParam(height()));
    }
    // A window procedure draws the same whether its window is enabled or not, so enabling
    // and disabling (around every request) repaints nothing; Qt would repaint all of it.
    void changeEvent(QEvent *e) override {
        if (e->type() == QEvent::EnabledChange)
            return;
        QWidget::changeEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override { press(e); }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton)
            Deliver(handle, MSG_BUTTON1UP, x(e), y(e));
    }
    void mouseMoveEvent(QMouseEvent *e) override { Deliver(handle, MSG_MOUSEMOVE, x(e), y(e)); }
    void wheelEvent(QWheelEvent *e) override {
        // A purely horizontal turn has a y of 0 and sends nothing. The event is accepted either
        // way, which keeps Qt from offering it to the parent widget.
        if (int turn = e->angleDelta().y())
            Deliver(handle, MSG_WHEEL, FromInt(turn), 0);
        e->accept();
    }
    void keyPressEvent(QKeyEvent *e) override { key(e); }
    void keyReleaseEvent(QKeyEvent *e) override { key(e); }

  private:
    void paintProc(QPainter *painter, const QRegion &region) {
        QtPaintContext ctx(painter, this, region);
        // Saved and put back rather than cleared, so that a paint running inside another leaves
        // the outer one's mark intact for InvalidateRect and paint_due.
        QWidget *outer = g_painting;
        g_painting = this;
        // The parameter points to a context on this stack frame; a procedure must not keep it
        // after returning.
        Deliver(handle, MSG_PAINT, reinterpret_cast<MsgParam>(&ctx), 0);
        g_painting = outer;
    }
    MsgParam x(QMouseEvent *e) { return FromInt(intptr_t(e->position().x())); }
    // Pixel row r (top 0) covers y from height-1-r to height-r in lower-left coordinates.
    MsgParam y(QMouseEvent *e) { return FromInt(intptr_t(height() - 1 - int(e->position().y()))); }
    void press(QMouseEvent *e) {
        if (e->button() == Qt::LeftButton)
            Deliver(handle, MSG_BUTTON1DOWN, x(e), y(e));
        else if (e->button() == Qt::RightButton)
            Deliver(handle, MSG_BUTTON2DOWN, x(e), y(e));
    }
    void key(QKeyEvent *e) {
        MsgParam mp1, mp2;
        // A key that TranslateKey turns down sends no message, and mp1 and mp2 are not used then.
        if (TranslateKey(e, &mp1, &mp2))
            Deliver(handle, MSG_KEY, mp1, mp2);
    }
};

// Null for widgets other than ProcWidget and for windows on which KeepWindowPixels was not called.
static KeptPixels *KeptOf(QWidget *wgt) {
    auto *pw = dynamic_cast<ProcWidget *>(wgt);
    return pw ? pw->kept.get() : nullptr;
}

bool OnUiThread() {
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Sends to a window of another thread and blocks for the result. The latch is shared with the
// queued item, so it lives until both sides are done with it. If the queue refuses the message,
// nobody would complete the latch, so 0 is returned without waiting.
MsgResult SendAcross(const WindowEntry &e, Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    auto latch = std::make_shared<SendLatch>();
    if (e.queue) {
        if (!e.queue->push({w, msg, mp1, mp2, latch}))
            return 0;
        return latch->wait();
    }
    auto *ev = new MsgEvent(w, msg, mp1, mp2);
    ev->latch = latch;
    PostToUi(ev);
    return latch->wait();
}

QString Latin1(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

// Cuts the text to leave room for the terminator: "hello" into a buffer of 4 stores "hel" and
// returns 3. A size of 0 writes nothing, not even the terminator.
size_t CopyOut(const QString &text, char *buf, size_t size) {
    if (size == 0)
        return 0;
    QByteArray bytes = text.toLatin1();
    size_t n = std::min(size - 1, size_t(bytes.size()));
    std::memcpy(buf, bytes.constData(), n);
    buf[n] = '\0';
    return n;
}

bool IsUiThread() {
    return OnUiThread();
}

void RunOnUi(const std::function<void()> &fn) {
    // On the user-interface thread the direct call is a must: waiting there would block the very
    // thread that has to serve the event. It also makes nested RunOnUi calls work.
    if (OnUiThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    auto latch = std::make_shared<SendLatch>();
    auto *ev = new MsgEvent(0, MSG_NULL, 0, 0);
    ev->call = fn;
    ev->latch = latch;
    PostToUi(ev);
    // Because the caller stays here until the call has run, the functions passed in may capture
    // the caller's locals by reference.
    latch->wait();
}

// Gives a copy of the entry, which may be out of date as soon as the lock is released. On other
// threads the copy comes without its object, so code that needs the widget has to look it up again
// inside RunOnUi.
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
        // Takes the pointer out while the rest is copied, so its reference count is not touched
        // here, and then puts it back.
        QPointer<QObject> widget = std::move(e->obj);
        *out = *e;
        e->obj = std::move(widget);
    }
    return true;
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
    Window w = AddEntry(std::move(e));
    // Marks the object with its handle, which is how HandleOfObject gets from a Qt object back to
    // its window.
    if (obj)
        obj->setProperty("zelvonHandle", QVariant::fromValue<uint>(w));
    return w;
}

void RemoveWindow(Window w) {
    // Swapped out under the lock but deleted after it, so no timer is torn down while the table is
    // locked.
    std::map<uint32_t, QTimer *> timers;
    {
        std::lock_guard lock(g_tableLock);
        WindowEntry *e = Find(w);
        if (!e)
            return;
        timers.swap(e->timers);
        // Only the flag frees the slot. The generation stays, so the next window in this slot gets
        // a different handle.
        e->used = false;
        e->obj = nullptr;
        e->queue = nullptr;
    }
    for (auto &[id, t] : timers)
        delete t;
}

// Climbs to the nearest object that carries a handle, so focus in the inner line edit of an
// editable combo box is reported as the combo box. Returns 0 when no ancestor has one.
Window HandleOfObject(const QObject *obj) {
    for (; obj; obj = obj->parent()) {
        QVariant v = obj->property("zelvonHandle");
        if (v.isValid())
            return Window(v.toUInt());
    }
    return 0;
}

// Null for a stale handle, for object windows, and on other threads, where LookupWindow leaves the
// object out.
QWidget *WidgetOf(Window w) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return nullptr;
    return qobject_cast<QWidget *>(e.obj.data());
}

// Calls the window's procedure on the calling thread; choosing the right thread is up to SendMsg
// and the message loops. A window that has gone since the message was queued, or has no procedure,
// yields 0.
MsgResult Deliver(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    WindowProc proc;
    {
        std::lock_guard lock(g_tableLock);
        WindowEntry *e = Find(w);
        if (!e || !e->proc)
            return 0;
        proc = e->proc;
    }
    return proc(w, msg, mp1, mp2);
}

bool RegisterWinKind(WinKind kind, const WinKindOps *ops) {
    g_kinds[size_t(kind)].store(ops);
    return true;
}

const WinKindOps *KindOps(WinKind kind) {
    return g_kinds[size_t(kind)].load();
}

// The first registration of a name wins: a second one returns false and leaves the earlier
// procedure in place.
bool RegisterWindowClass(std::string_view name, WindowProc proc) {
    std::lock_guard lock(g_tableLock);
    return g_classes.emplace(std::string(name), proc).second;
}

static WindowProc ClassProc(std::string_view cls) {
    std::lock_guard lock(g_tableLock);
    auto it = g_classes.find(cls);
    return it == g_classes.end() ? nullptr : it->second;
}

Window CreateWindow(std::string_view cls, Window parent, Window owner, uint32_t id,
                    MsgParam createParam) {
    WindowProc proc = ClassProc(cls);
    if (!proc)
        return 0;
    // Without a parent, a window created on another thread belongs to that thread and its queue,
    // not to the user interface.
    if (parent == 0 && !OnUiThread())
        return CreateObjectWindow(cls, createParam);
    Window w = 0;
    RunOnUi([&] {
        QObject *obj;
        QWidget *parentWidget = WidgetOf(parent);
        // A parent that is 0 or has no widget leads to an object window, which receives messages
        // but shows nothing.
        if (parentWidget) {
            auto *pw = new ProcWidget(parentWidget);
            obj = pw;
            w = AddUiWindow(WinKind::Proc, obj, cls, proc, parent, owner, id);
            // The handle has to be set before show(), because the widget passes it to Deliver with
            // each event and 0 would reach no procedure.
            pw->handle = w;
            pw->show();
        } else {
            obj = new QObject(TheDispatcher());
            w = AddUiWindow(WinKind::Object, obj, cls, proc, parent, owner, id);
        }
    });
    // Runs on the calling thread, also when the widget was made on the user-interface thread. The
    // window is already registered, so the procedure can use its handle; the result is ignored.
    if (w)
        proc(w, MSG_CREATE, createParam, 0);
    return w;
}

Window CreateObjectWindow(std::string_view cls, MsgParam createParam) {
    WindowProc proc = ClassProc(cls);
    if (!proc)
        return 0;
    // The two functions call each other without looping: CreateWindow comes back here only when it
    // is not on the user-interface thread.
    if (OnUiThread())
        return CreateWindow(cls, 0, 0, 0, createParam);
    // The thread's first object window creates the queue, since posts and sends from other threads
    // need one to go to.
    if (!t_queue)
        CreateMessageQueue();
    WindowEntry e;
    e.kind = WinKind::Object;
    e.cls = std::string(cls);
    e.proc = proc;
    e.queue = t_queue.get();
    Window w = AddEntry(std::move(e));
    if (w)
        proc(w, MSG_CREATE, createParam, 0);
    return w;
}

void DestroyWindow(Window w) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return;
    // No Qt object stands behind a queue's window, so its procedure is told on the calling thread
    // and only the entry has to go.
    if (e.queue) {
        Deliver(w, MSG_DESTROY, 0, 0);
        RemoveWindow(w);
        return;
    }
    RunOnUi([w] {
        // Looked up again because the window may have been destroyed before this call was served,
        // and because only a copy made on this thread carries the widget.
        WindowEntry cur;
        if (!LookupWindow(w, &cur))
            return;
        // The procedure and then the kind's destroyParts run while the handle is still valid, so
        // both can still look up the window.
        Deliver(w, MSG_DESTROY, 0, 0);
        if (const WinKindOps *ops = KindOps(cur.kind); ops && ops->destroyParts)
            ops->destroyParts(w);
        // From here the handle is dead, so events caused by hiding the widget no longer reach the
        // procedure. The table has let go of the object, but `cur` still points to it.
        RemoveWindow(w);
        if (QObject *obj = cur.obj.data()) {
            if (auto *wgt = qobject_cast<QWidget *>(obj))
                wgt->hide();
            // Deleted later because the request may come from one of this widget's own event
            // handlers, which is still running.
            obj->deleteLater();
        }
    });
}

bool IsWindow(Window w) {
    std::lock_guard lock(g_tableLock);
    return Find(w) != nullptr;
}

uintptr_t GetWindowWord(Window w) {
    std::lock_guard lock(g_tableLock);
    WindowEntry *e = Find(w);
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

// True means the message was queued, not that it will be handled: if the window is gone when its
// turn comes, Deliver drops it.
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
    // A send within one thread calls the procedure directly, ahead of messages already queued.
    // Waiting on a latch would never end here, as this thread is the one that would have to
    // complete it.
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
    // A window whose kind has no default procedure ends its thread's message loop when closed. The
    // quit is posted, so the current message is finished first; the loop acts on it without
    // calling a procedure.
    if (msg == MSG_CLOSE)
        PostMsg(w, MSG_QUIT);
    return 0;
}

// Returns the previous procedure, which the new one can pass to CallProc for messages it does not
// handle. Null means there is no such window or it had no procedure.
WindowProc SubclassWindow(Window w, WindowProc proc) {
    std::lock_guard lock(g_tableLock);
    WindowEntry *e = Find(w);
    if (!e)
        return nullptr;
    WindowProc old = e->proc;
    e->proc = proc;
    return old;
}

MsgResult CallProc(WindowProc proc, Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    return proc ? proc(w, msg, mp1, mp2) : 0;
}

bool CreateMessageQueue() {
    if (!t_queue)
        t_queue = std::make_unique<ThreadQueue>();
    return true;
}

void DestroyMessageQueue() {
    if (!t_queue)
        return;
    // The order matters: the queue is shut down first, then the entries that point to it are
    // removed, and only then is it freed. The windows are not sent MSG_DESTROY.
    t_queue->shutdown();
    // Handles are collected first and removed after the lock is released, because RemoveWindow
    // takes the same lock.
    std::vector<Window> stale;
    {
        std::lock_guard lock(g_tableLock);
        for (uint32_t i = 1; i < g_table.size(); ++i)
            if (g_table[i].used && g_table[i].queue == t_queue.get())
                stale.push_back(MakeHandle(i, g_table[i].generation));
    }
    for (Window w : stale)
        RemoveWindow(w);
    t_queue.reset();
}

ThreadQueue *CurrentThreadQueue() {
    return t_queue.get();
}

void RunMessageLoop() {
    if (OnUiThread()) {
        // Asked before the loop starts, since Qt ignores a request to exit while no event loop is
        // running.
        if (!ShutdownSignalled())
            QApplication::exec();
        return;
    }
    if (!t_queue)
        return;
    QueuedMsg m;
    while (t_queue->next(&m)) {
        // Caught before Deliver, so no procedure sees the quit. A thread that sent it and waits is
        // released with 0 before the loop ends.
        if (m.msg == MSG_QUIT) {
            if (m.latch)
                m.latch->complete(0);
            return;
        }
        MsgResult r = Deliver(m.w, m.msg, m.mp1, m.mp2);
        if (m.latch)
            m.latch->complete(r);
    }
}

bool StartTimer(Window w, uint32_t id, uint32_t periodMs) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return false;
    if (e.queue) {
        std::lock_guard lock(e.queue->m);
        auto period = std::chrono::milliseconds(periodMs);
        for (auto &t : e.queue->timers)
            if (t.w == w && t.id == id) {
                t.period = period;
                t.due = std::chrono::steady_clock::now() + period;
                return true;
            }
        e.queue->timers.push_back({w, id, period, std::chrono::steady_clock::now() + period});
        e.queue->cv.notify_one();
        return true;
    }
    bool ok = false;
    RunOnUi([&] {
        std::lock_guard lock(g_tableLock);
        // Looked up afresh, as the window may have gone since the first lookup; `ok` then stays
        // false. The lock is held throughout because the reference taken below points into the
        // entry.
        WindowEntry *cur = Find(w);
        if (!cur)
            return;
        QTimer *&t = cur->timers[id];
        if (!t) {
            t = new QTimer(TheDispatcher());
            t->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5% early
            // Captures the handle and not the entry, so a tick finds the current procedure through
            // Deliver, or does nothing once the window is gone.
            QObject::connect(t, &QTimer::timeout, [w, id] { Deliver(w, MSG_TIMER, id, 0); });
        }
        t->start(int(periodMs));
        ok = true;
    });
    return ok;
}

void StopTimer(Window w, uint32_t id) {
    WindowEntry e;
    if (!LookupWindow(w, &e))
        return;
    if (e.queue) {
        std::lock_guard lock(e.queue->m);
        std::erase_if(e.queue->timers, [&](auto &t) { return t.w == w && t.id == id; });
        return;
    }
    RunOnUi([&] {
        std::lock_guard lock(g_tableLock);
        if (WindowEntry *cur = Find(w)) {
            auto it = cur->timers.find(id);
            // The stopped timer stays in the map for the next StartTimer with this id;
            // RemoveWindow deletes it.
            if (it != cur->timers.end())
                it->second->stop();
        }
    });
}

void ShowWindow(Window w, bool show) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            wgt->setVisible(show);
    });
}

void ActivateWindow(Window w) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w)) {
            QWidget *top = wgt->window();
            top->show();
            top->raise();
            top->activateWindow();
        }
    });
}

bool IsWindowVisible(Window w) {
    bool visible = false;
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            visible = wgt->isVisible();
    });
    return visible;
}

void EnableWindow(Window w, bool enable) {
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        // Disabling moves the keyboard focus away; give it back on enabling.
        QWidget *focus = QApplication::focusWidget();
        // Has to be noted before setEnabled(false) takes the focus away. isAncestorOf is false for
        // the widget itself, so only a child's focus is remembered.
        if (!enable && focus && wgt->isAncestorOf(focus))
            wgt->setProperty("zelvonFocus", QVariant::fromValue<QObject *>(focus));
        wgt->setEnabled(enable);
        if (enable) {
            auto *back = qobject_cast<QWidget *>(wgt->property("zelvonFocus").value<QObject *>());
            if (back && wgt->isAncestorOf(back))
                back->setFocus();
            wgt->setProperty("zelvonFocus", QVariant());
        }
    });
}

namespace {
// Lists user input only. Painting, resizing, timers and the rest pass, so a held window still
// keeps its picture up to date.
bool IsRefusedInput(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
    case QEvent::Gesture: return true;
    default: return false;
    }
}

// Sees every event of the application while a hold lasts, and only then.
class InputHoldFilter : public QObject {
  public:
    struct Held {
        QPointer<QWidget> widget;
        // Window whose procedure still gets the keys during the hold; with 0 they are swallowed
        // like the other input.
        Window keysTo = 0;
    };
    std::vector<Held> held;

    bool eventFilter(QObject *obj, QEvent *e) override {
        // Only widgets' events are looked at: a message posted from another thread is the
        // dispatcher's, handed over to this thread only once the dispatcher takes it.
        if (!obj->isWidgetType() || !IsRefusedInput(e->type()))
            return false;
        auto *wgt = static_cast<QWidget *>(obj);
        for (const Held &h : held) {
            // A hold covers the widget and all its descendants. Entries whose widget was deleted
            // are skipped until HoldWidget clears them out.
            if (!h.widget || (h.widget != wgt && !h.widget->isAncestorOf(wgt)))
                continue;
            bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
            MsgParam mp1, mp2;
            if (key && h.keysTo && TranslateKey(static_cast<QKeyEvent *>(e), &mp1, &mp2))
                Deliver(h.keysTo, MSG_KEY, mp1, mp2);
            // Returning true ends the event here, including keys just passed on to keysTo, so the
            // widget itself does not see them.
            return true;
        }
        return false;
    }
};

InputHoldFilter *g_holdFilter = nullptr;
} // namespace

void HoldWidget(QWidget *wgt, Window keysTo, bool hold) {
    if (!wgt)
        return;
    if (!g_holdFilter)
        g_holdFilter = new InputHoldFilter;
    auto &held = g_holdFilter->held;
    // Dropping the old entry first means holds do not add up: holding a widget twice and releasing
    // it once leaves it free. Entries of deleted widgets go at the same time.
    std::erase_if(held,
                  [wgt](const InputHoldFilter::Held &h) { return !h.widget || h.widget == wgt; });
    if (hold)
        held.push_back({wgt, keysTo});
    // Installed only while something is held, so an idle program filters nothing.
    qApp->removeEventFilter(g_holdFilter);
    if (!held.empty())
        qApp->installEventFilter(g_holdFilter);
}

// True only for a widget held itself, not for a child that is blocked through its ancestor's hold.
bool WidgetHeld(const QWidget *wgt) {
    if (!g_holdFilter || !wgt)
        return false;
    for (const auto &h : g_holdFilter->held)
        if (h.widget == wgt)
            return true;
    return false;
}

// Keys typed during the hold go to the held window's own procedure, since `w` is passed as keysTo
// too.
void HoldInput(Window w, bool hold) {
    RunOnUi([&] { HoldWidget(WidgetOf(w), w, hold); });
}

bool InputHeld(Window w) {
    bool held = false;
    RunOnUi([&] { held = WidgetHeld(WidgetOf(w)); });
    return held;
}

bool IsWindowEnabled(Window w) {
    bool enabled = false;
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            enabled = wgt->isEnabled();
    });
    return enabled;
}

void SetFocus(Window w) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            wgt->setFocus(Qt::OtherFocusReason);
    });
}

Window FocusWindow() {
    Window w = 0;
    RunOnUi([&] { w = HandleOfObject(QApplication::focusWidget()); });
    return w;
}

// Asks the top-level window which of its widgets has the focus, or would get it on activation, so
// unlike FocusWindow it also answers for an inactive window.
Window FocusWindowOf(Window w) {
    Window f = 0;
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            f = HandleOfObject(wgt->window()->focusWidget());
    });
    return f;
}

void SetWindowRect(Window w, int32_t x, int32_t y, int32_t width, int32_t height) {
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        // Turns a lower-left origin into Qt's upper-left one: in a parent 300 high, y 20 and
        // height 50 give a Qt top of 300 - 20 - 50 = 230. Without a parent the height cancels out
        // and the top is -y.
        int parentHeight = wgt->parentWidget() ? wgt->parentWidget()->height() : height;
        wgt->setGeometry(x, parentHeight - y - height, std::max(0, width), std::max(0, height));
    });
}

// Gives the size only, as right and top; where the window lies in its parent is not reported.
Rect WindowRect(Window w) {
    Rect r;
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w)) {
            r.right = wgt->width();
            r.top = wgt->height();
        }
    });
    return r;
}

void InvalidateRect(Window w, const Rect *r) {
    Rect copy = r ? *r : Rect{};
    bool whole = r == nullptr;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt || (g_painting && g_painting->isAncestorOf(wgt)))
            return;
        // The top edge is flipped into Qt's first row, and the height is top minus bottom: left
        // 10, bottom 20, right 40, top 60 make a rectangle 30 wide and 40 high.
        const QRect rect = whole ? wgt->rect()
                                 : QRect(copy.left, FlipY(wgt, copy.top), copy.right - copy.left,
                                         copy.top - copy.bottom);
        // The kept copy has to be marked as well, or the coming paint would take the old pixels
        // for valid.
        if (KeptPixels *kept = KeptOf(wgt))
            kept->invalidate(rect);
        wgt->update(rect);
    });
}

// Widgets whose updates wait for the next UpdateWindow in their top-level window.
static std::vector<QPointer<QWidget>> g_paintsHeld;

static void release_paints(const QWidget *top, const QWidget *only) {
    std::erase_if(g_paintsHeld, [&](const QPointer<QWidget> &p) {
        // An entry stays if it fails a filter that was given; a null `top` or `only` does not
        // filter. Entries of deleted widgets go in either case.
        if (p && ((only && p != only) || (top && p->window() != top)))
            return false;
        if (p)
            p->setUpdatesEnabled(true); // which invalidates all of it
        return true;
    });
}

// Qt keeps what is to be repainted per top-level window and asks for it with a posted
// update request; serving that request at once paints and shows it.
static void paint_due(QWidget *wgt) {
    // Not during a paint, where serving the request would start one paint inside another.
    if (!g_painting && wgt->isVisible())
        QCoreApplication::sendPostedEvents(wgt->window(), QEvent::UpdateRequest);
}

void UpdateWindow(Window w) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w)) {
            paint_due(wgt);
            // Comes after the painting above, and only invalidates the released widgets: they are
            // drawn with the next update request.
            if (!g_paintsHeld.empty() && !g_painting)
                release_paints(wgt->window(), nullptr);
        }
    });
}

void ScrollWindow(Window w, int32_t dy) {
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        // Kept pixels move with the rows still to be painted among them, so nothing need be
        // painted first.
        if (KeptPixels *kept = KeptOf(wgt); kept && KeptPixels::Keeps(wgt)) {
            kept->scroll(wgt, dy);
            wgt->update();
            return;
        }
        paint_due(wgt);
        // Qt counts rows downwards, hence the sign: a dy of 16 moves the picture up by 16 rows.
        wgt->scroll(0, -dy);
    });
}

void KeepWindowPixels(Window w) {
    RunOnUi([&] {
        // Only a ProcWidget can keep its pixels, and a second call leaves the existing copy alone.
        // The update lets the new copy be filled.
        if (auto *pw = dynamic_cast<ProcWidget *>(WidgetOf(w)); pw && !pw->kept) {
            pw->kept = std::make_unique<KeptPixels>();
            pw->update();
        }
    });
}

// An opaque window is not erased by Qt before painting, so its procedure has to cover every pixel
// of the region it is asked for.
void SetOpaquePaint(Window w, bool opaque) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            wgt->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    });
}

bool CapturePointer(Window w, bool capture) {
    bool ok = false;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        if (capture)
            wgt->grabMouse();
        else
            wgt->releaseMouse();
        ok = true;
    });
    return ok;
}

void SetWindowText(Window w, std::string_view text) {
    QString s = Latin1(text);
    RunOnUi([&] {
        WindowEntry e;
        if (!LookupWindow(w, &e) || !e.obj)
            return;
        // QWidget is tested last because the controls before it are widgets too. Any other widget
        // passes the text on as the title of its top-level window; an object window ignores it.
        QObject *o = e.obj.data();
        if (auto *le = qobject_cast<QLineEdit *>(o))
            le->setText(s);
        else if (auto *cb = qobject_cast<QComboBox *>(o)) {
            // A list that cannot be edited can only select an existing entry. For a text it lacks,
            // findText gives -1, which clears the selection.
            if (cb->isEditable())
                cb->setEditText(s);
            else
                cb->setCurrentIndex(cb->findText(s));
        } else if (auto *lb = qobject_cast<QLabel *>(o))
            lb->setText(s);
        else if (auto *bt = qobject_cast<QAbstractButton *>(o))
            bt->setText(s);
        else if (auto *gb = qobject_cast<QGroupBox *>(o))
            gb->setTitle(s);
        else if (auto *wgt = qobject_cast<QWidget *>(o))
            wgt->window()->setWindowTitle(s);
    });
}

void SetWindowTextWithNextPaint(Window w, std::string_view text, uint32_t limitMs) {
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        // A widget already held has its updates disabled, so it is not listed twice and its first
        // time limit stands; only the text changes.
        if (wgt && wgt->updatesEnabled() && wgt->isVisible()) {
            wgt->setUpdatesEnabled(false);
            g_paintsHeld.push_back(wgt);
            // Bounds the wait if no UpdateWindow comes. With the widget as context, Qt drops the
            // call when the widget is deleted, so the captured pointer is valid whenever it runs.
            QTimer::singleShot(std::chrono::milliseconds(limitMs), wgt,
                               [wgt] { release_paints(nullptr, wgt); });
        }
        SetWindowText(w, text);
    });
}

// Reads from the same places SetWindowText writes to. An unknown handle counts as empty text, and
// a text too long for the buffer is cut by CopyOut.
size_t GetWindowText(Window w, char *buf, size_t size) {
    QString s;
    RunOnUi([&] {
        WindowEntry e;
        if (!LookupWindow(w, &e) || !e.obj)
            return;
        QObject *o = e.obj.data();
        if (auto *le = qobject_cast<QLineEdit *>(o))
            s = le->text();
        else if (auto *cb = qobject_cast<QComboBox *>(o))
            s = cb->currentText();
        else if (auto *lb = qobject_cast<QLabel *>(o))
            s = lb->text();
        else if (auto *bt = qobject_cast<QAbstractButton *>(o))
            s = bt->text();
        else if (auto *gb = qobject_cast<QGroupBox *>(o))
            s = gb->title();
        else if (auto *wgt = qobject_cast<QWidget *>(o))
            s = wgt->window()->windowTitle();
    });
    return CopyOut(s, buf, size);
}

size_t TakeWindowText(Window w, char *buf, size_t size) {
    size_t n = 0;
    // Reading and clearing share one call on the user-interface thread, so nothing typed can slip
    // in between and be lost.
    RunOnUi([&] {
        n = GetWindowText(w, buf, size);
        SetWindowText(w, "");
    });
    return n;
}

// Applies to line edits and editable combo boxes; other windows ignore it. Qt also cuts a text
// that is already longer than the limit.
void SetTextLimit(Window w, uint32_t limit) {
    RunOnUi([&] {
        WindowEntry e;
        if (!LookupWindow(w, &e) || !e.obj)
            return;
        if (auto *le = qobject_cast<QLineEdit *>(e.obj.data()))
            le->setMaxLength(int(limit));
        else if (auto *cb = qobject_cast<QComboBox *>(e.obj.data()); cb && cb->lineEdit())
            cb->lineEdit()->setMaxLength(int(limit));
    });
}
