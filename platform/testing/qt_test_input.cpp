// Synthesised key and pointer events for tests, delivered through Qt's own event path.
#include "platform/testing/test_input.h"

#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

// Turns simulated keys, clicks, wheel turns and scroll bar moves into Qt calls on the widget
// behind a window handle. Each entry point does its work in a lambda passed to RunOnUi and returns
// a flag the lambda sets by reference, so RunOnUi must finish the lambda before it returns. Events
// go through sendEvent, which runs the handlers at once instead of queueing. A true result from a
// Simulate function means the input was delivered, not that the widget accepted it; a handle
// without a suitable widget gives false.
static int QtKeyOf(uint32_t vk, uint32_t ch) {
    switch (vk) {
    case VK_ENTER: return Qt::Key_Enter;
    case VK_NEWLINE: return Qt::Key_Return;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACKSPACE: return Qt::Key_Backspace;
    case VK_SPACE: return Qt::Key_Space;
    case VK_ESC: return Qt::Key_Escape;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_PAGEUP: return Qt::Key_PageUp;
    case VK_PAGEDOWN: return Qt::Key_PageDown;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    default: break;
    }
    // Qt names letter keys by their capitals, so 'c' becomes Key_A + 2, the same key as 'C'; only
    // the event's text keeps the case.
    if (ch >= 'a' && ch <= 'z')
        return Qt::Key_A + int(ch - 'a');
    if (ch >= 0x20 && ch < 0x7F)
        return int(ch); // Qt's codes for digits, capitals and punctuation are their ASCII
    return Qt::Key_unknown;
}

bool SimulateKey(Window w, uint32_t vk, uint32_t ch, uint32_t mods) {
    bool sent = false;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        Qt::KeyboardModifiers m;
        if (mods & KF_CTRL)
            m |= Qt::ControlModifier;
        if (mods & KF_SHIFT)
            m |= Qt::ShiftModifier;
        if (mods & KF_ALT)
            m |= Qt::AltModifier;
        const int key = QtKeyOf(vk, ch);
        const char32_t cp = ch;
        // A zero `ch` must give empty text, as for an arrow key; converting it would put a NUL
        // character in the event.
        const QString text = ch ? QString::fromUcs4(&cp, 1) : QString();
        QKeyEvent press(QEvent::KeyPress, key, m, text);
        QKeyEvent release(QEvent::KeyRelease, key, m, text);
        QApplication::sendEvent(wgt, &press);
        QApplication::sendEvent(wgt, &release);
        sent = true;
    });
    return sent;
}

bool SimulateListDoubleClick(Window dlg, uint32_t id, int32_t index) {
    bool sent = false;
    RunOnUi([&] {
        auto *lw = qobject_cast<QListWidget *>(WidgetOf(DialogItem(dlg, id)));
        // item() returns null for an index outside the list, so a bad index sends nothing.
        if (!lw || !lw->item(index))
            return;
        // visualItemRect is in viewport coordinates, so the events go to the viewport and not to
        // the list itself.
        QWidget *port = lw->viewport();
        const QPointF at = lw->visualItemRect(lw->item(index)).center();
        const QPointF global = port->mapToGlobal(at);
        // Qt's double click replaces the second press, so the full sequence is press, release,
        // double click, release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // The first button is the one that caused the event, the second the state after it,
            // hence none held on a release.
            QMouseEvent e(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(port, &e);
        }
        sent = true;
    });
    return sent;
}

// False means either hidden or no widget for the handle.
bool WindowVisible(Window w) {
    bool visible = false;
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            visible = wgt->isVisible();
    });
    return visible;
}

bool SimulateWheel(Window w, int32_t turn) {
    bool sent = false;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        const QPointF at(wgt->width() / 2.0, wgt->height() / 2.0);
        // `turn` is an angle in eighths of a degree: 120 is 15 degrees, one notch of a common
        // wheel.
        QWheelEvent e(at, wgt->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(wgt, &e);
        sent = true;
    });
    return sent;
}

bool SimulateClick(Window w) {
    bool sent = false;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        const QPointF at(wgt->width() / 2.0, wgt->height() / 2.0);
        const QPointF global = wgt->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(wgt, &press);
        QApplication::sendEvent(wgt, &release);
        sent = true;
    });
    return sent;
}

bool SimulateScrollBarMove(Window sb, int32_t position) {
    bool sent = false;
    RunOnUi([&] {
        auto *bar = qobject_cast<QScrollBar *>(WidgetOf(sb));
        if (!bar)
            return;
        // What a drag of the thumb does: the slider moves, and with tracking so does the value.
        bar->setSliderDown(true);
        // Qt clamps the position to the bar's range; without tracking, the value follows only when
        // the slider is let go.
        bar->setSliderPosition(int(position));
        bar->setSliderDown(false);
        sent = true;
    });
    return sent;
}
