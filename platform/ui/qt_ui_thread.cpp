// The user-interface thread: who runs on it, and the calls and messages it serves in order.
#include "platform/ui/qt_ui_thread.h"

#include "platform/ui/race_annotations.h"
#include "platform/ui/thread_queue.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// Carries calls and messages to the application's thread: PostToUi queues a UiEvent for one
// dispatcher object living there, which runs serve() and completes the sender's latch with the
// result. RunOnUi builds on this, posting a CallEvent and blocking until it has run.
const QEvent::Type kUiEventType = QEvent::Type(QEvent::User + 1);

class Dispatcher : public QObject {
  public:
    bool event(QEvent *e) override {
        HandOverTo(e);
        if (e->type() != kUiEventType)
            return QObject::event(e);
        auto *u = static_cast<UiEvent *>(e);
        MsgResult r = u->serve();
        if (u->latch) {
            u->latch->complete(r);
            u->completed = true;
        }
        return true;
    }
};

struct CallEvent : UiEvent {
    explicit CallEvent(const std::function<void()> &fn) : call(fn) {}
    MsgResult serve() override {
        call();
        return 0;
    }
    std::function<void()> call;
};
} // namespace

UiEvent::UiEvent() : QEvent(kUiEventType) {}

UiEvent::~UiEvent() {
    // `completed` keeps a sender that event() has already answered from being answered again with
    // 0.
    if (latch && !completed)
        latch->complete(0);
}

bool OnUiThread() {
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool IsUiThread() {
    return OnUiThread();
}

QObject *UiDispatcher() {
    static Dispatcher *d = [] {
        auto *p = new Dispatcher;
        // The first caller may be on another thread, and Qt serves posted events in the thread
        // their receiver lives in, hence the move.
        p->moveToThread(QCoreApplication::instance()->thread());
        return p;
    }();
    return d;
}

void PostToUi(UiEvent *ev) {
    HandOverFrom(static_cast<QEvent *>(ev));
    QCoreApplication::postEvent(UiDispatcher(), ev);
}

void RunOnUi(const std::function<void()> &fn) {
    if (OnUiThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    auto latch = std::make_shared<SendLatch>();
    auto *ev = new CallEvent(fn);
    ev->latch = latch;
    PostToUi(ev);
    latch->wait();
}
