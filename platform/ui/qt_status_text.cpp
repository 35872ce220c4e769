// The status line's control: one line of text in the system's font, elided at its right end
// when the window is too narrow for all of it.
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

namespace {
class StatusLabel : public QLabel {
  public:
    explicit StatusLabel(QWidget *parent) : QLabel(parent) {
        setFocusPolicy(Qt::NoFocus);
        setTextFormat(Qt::PlainText);
        setIndent(4);
        // A shade of its own, a little darker than the window around it, so it reads as a bar
        // apart from the output above it and the command line below.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, p.color(QPalette::Window).darker(110));
        setPalette(p);
    }
};
} // namespace

Window CreateStatusText(Window parent, uint32_t id) {
    Window w = 0;
    RunOnUi([&] {
        QWidget *pw = WidgetOf(parent);
        if (!pw)
            return;
        auto *label = new StatusLabel(pw);
        label->hide();
        w = AddUiWindow(WinKind::Control, label, "statustext", nullptr, parent, parent, id);
    });
    return w;
}

int32_t StatusTextHeight(Window statusText) {
    int32_t h = 0;
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(statusText))
            h = QFontMetrics(wgt->font()).height() + 4;
    });
    return h;
}
