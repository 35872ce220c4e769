// A window's widget shown, activated, enabled, focused, placed and sized, holding the pointer.
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <algorithm>

// Works on widgets for callers on other threads too: RunOnUi carries the body to the
// user-interface thread, where WidgetOf can turn a handle into a widget. Results come back through
// captured locals, so a handle without a widget leaves them at their starting values. EnableWindow
// keeps state between calls, as a property on the widget.
void ShowWindow(Window w, bool show) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            wgt->setVisible(show);
    });
}

void ActivateWindow(Window w) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w)) {
            // A child's handle brings its whole top-level window forward.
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
        // Read before setEnabled, which would already have moved the focus. isAncestorOf is false
        // for the widget itself, so only a focused descendant is remembered.
        if (!enable && focus && wgt->isAncestorOf(focus))
            wgt->setProperty("zelvonFocus", QVariant::fromValue<QObject *>(focus));
        wgt->setEnabled(enable);
        if (enable) {
            auto *back = qobject_cast<QWidget *>(wgt->property("zelvonFocus").value<QObject *>());
            if (back && wgt->isAncestorOf(back))
                back->setFocus();
            // Forgotten once used, so enabling again later does not pull the focus back.
            wgt->setProperty("zelvonFocus", QVariant());
        }
    });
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

Window FocusWindowOf(Window w) {
    Window f = 0;
    RunOnUi([&] {
        // The window's own focus widget is known even while another window is active, unlike the
        // one QApplication reports.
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
        // The program counts y upward from the parent's lower edge, Qt downward from the upper.
        // With a parent 400 high, y 10 and height 50 give a top of 340; without a parent the top
        // is -y.
        int parentHeight = wgt->parentWidget() ? wgt->parentWidget()->height() : height;
        wgt->setGeometry(x, parentHeight - y - height, std::max(0, width), std::max(0, height));
    });
}

Rect WindowRect(Window w) {
    Rect r;
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w)) {
            // Gives the size alone, not the place within the parent.
            r.right = wgt->width();
            r.top = wgt->height();
        }
    });
    return r;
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
        // Tells that the widget was found, not that the grab took effect.
        ok = true;
    });
    return ok;
}
