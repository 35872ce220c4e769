// Window timers: QTimers on the user-interface thread, a queue's own timers on other threads.
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/thread_queue.h"

#include <QTimer>
#include <mutex>

// Runs a window's numbered timers in one of two places: the list in its thread's queue, guarded by
// that queue's mutex, or QTimer objects kept in its table entry and handled only inside RunOnUi.
// Starting an id that is already there restarts it with the new period instead of adding a second
// one. A QTimer's tick delivers MSG_TIMER with the id as first parameter.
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
        ok = WithWindowEntry(w, [&](WindowEntry &cur) {
            QTimer *&t = cur.timers[id];
            if (!t) {
                t = new QTimer(UiDispatcher());
                t->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5% early
                QObject::connect(t, &QTimer::timeout, [w, id] { Deliver(w, MSG_TIMER, id, 0); });
            }
            t->start(int(periodMs));
        });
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
        WithWindowEntry(w, [&](WindowEntry &cur) {
            auto it = cur.timers.find(id);
            // Only stopped, not deleted: the timer stays in the map, and a later StartTimer with
            // this id reuses it together with its connection.
            if (it != cur.timers.end())
                it->second->stop();
        });
    });
}
