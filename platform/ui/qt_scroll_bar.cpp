// The scroll bar control over QScrollBar: set by its owner, moved by the user.
#include "platform/ui/scroll_bar.h"

#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

Window CreateScrollBar(Window parent, Window owner, uint32_t id, BarAxis axis) {
    Window w = 0;
    RunOnUi([&] {
        QWidget *pw = WidgetOf(parent);
        if (!pw)
            return;
        auto *bar = new QScrollBar(axis == BarAxis::Horizontal ? Qt::Horizontal : Qt::Vertical, pw);
        // The command line keeps the keyboard; the bar is worked with the pointer only.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(0, 0);
        bar->hide();
        w = AddUiWindow(WinKind::Control, bar, "scrollbar", nullptr, parent, owner, id);
        // Only the user's moves get here: SetScrollBar blocks the signal while it sets.
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [w, id](int value) {
            if (Window to = WindowOwner(w))
                SendMsg(to, MSG_CONTROL, MakeControlParam(id, CN_SCROLL), FromInt(value));
        });
    });
    return w;
}

static QScrollBar *BarOf(Window sb) {
    return qobject_cast<QScrollBar *>(WidgetOf(sb));
}

void SetScrollBar(Window sb, const ScrollBarState &state) {
    RunOnUi([&] {
        QScrollBar *bar = BarOf(sb);
        if (!bar)
            return;
        const QSignalBlocker quiet(bar);
        const int maximum = state.maximum > 0 ? int(state.maximum) : 0;
        bar->setRange(0, maximum);
        bar->setPageStep(state.page > 0 ? int(state.page) : 1);
        bar->setSingleStep(1);
        bar->setValue(int(state.position));
    });
}

ScrollBarState QueryScrollBar(Window sb) {
    ScrollBarState s;
    RunOnUi([&] {
        if (QScrollBar *bar = BarOf(sb)) {
            s.maximum = bar->maximum();
            s.page = bar->pageStep();
            s.position = bar->value();
        }
    });
    return s;
}

int32_t ScrollBarWidth() {
    int32_t width = 0;
    RunOnUi([&] {
        if (QStyle *style = QApplication::style())
            width = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    });
    return width > 0 ? width : 16;
}
