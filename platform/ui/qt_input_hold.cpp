// Input holds: an application-wide filter, there while something is held, that refuses its input.
#include "platform/ui/qt_input_hold.h"

#include "platform/ui/qt_keys.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {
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
            if (!h.widget || (h.widget != wgt && !h.widget->isAncestorOf(wgt)))
                continue;
            bool key = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
            MsgParam mp1, mp2;
            if (key && h.keysTo && TranslateKey(static_cast<QKeyEvent *>(e), &mp1, &mp2))
                Deliver(h.keysTo, MSG_KEY, mp1, mp2);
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
    std::erase_if(held,
                  [wgt](const InputHoldFilter::Held &h) { return !h.widget || h.widget == wgt; });
    if (hold)
        held.push_back({wgt, keysTo});
    // Installed only while something is held, so an idle program filters nothing.
    qApp->removeEventFilter(g_holdFilter);
    if (!held.empty())
        qApp->installEventFilter(g_holdFilter);
}

bool WidgetHeld(const QWidget *wgt) {
    if (!g_holdFilter || !wgt)
        return false;
    for (const auto &h : g_holdFilter->held)
        if (h.widget == wgt)
            return true;
    return false;
}

void HoldInput(Window w, bool hold) {
    RunOnUi([&] { HoldWidget(WidgetOf(w), w, hold); });
}

bool InputHeld(Window w) {
    bool held = false;
    RunOnUi([&] { held = WidgetHeld(WidgetOf(w)); });
    return held;
}
