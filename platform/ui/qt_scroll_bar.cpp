// The vertical scroll bar control over QScrollBar: set by its owner, moved by the user.
#include "platform/ui/scroll_bar.h"

#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QApplication>
#include <QPalette>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>

// Fusion draws the thumb in the palette's button colour and the trough in its window colour,
// whatever style the desktop gives the rest; the desktop's own grey thumb on a grey trough was
// hard to find.
static void apply_look(QScrollBar *bar, bool dark) {
    static QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (fusion && bar->style() != fusion)
        bar->setStyle(fusion);
    QPalette p = bar->palette();
    const QColor thumb = dark ? QColor(0xA8, 0xA8, 0xA8) : QColor(0x70, 0x70, 0x70);
    const QColor trough = dark ? QColor(0x26, 0x26, 0x26) : QColor(0xEC, 0xEC, 0xEC);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Button, thumb);
        p.setColor(g, QPalette::Window, trough);
        p.setColor(g, QPalette::Base, trough);
        p.setColor(g, QPalette::ButtonText,
                   dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x20, 0x20, 0x20));
        p.setColor(g, QPalette::WindowText,
                   dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x20, 0x20, 0x20));
    }
    bar->setPalette(p);
}

Window CreateScrollBar(Window parent, Window owner, uint32_t id) {
    Window w = 0;
    RunOnUi([&] {
        QWidget *pw = WidgetOf(parent);
        if (!pw)
            return;
        auto *bar = new QScrollBar(Qt::Vertical, pw);
        // The command line keeps the keyboard; the bar is worked with the pointer only.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(0, 0);
        apply_look(bar, false);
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

void SetScrollBarDark(Window sb, bool dark) {
    RunOnUi([&] {
        if (QScrollBar *bar = BarOf(sb))
            apply_look(bar, dark);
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
