// The status line's control: one line of text in the system's font, elided at its right end
// when the window is too narrow for all of it.
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/window.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
class StatusLabel : public QLabel {
  public:
    explicit StatusLabel(QWidget *parent) : QLabel(parent) {
        setFocusPolicy(Qt::NoFocus);
        setTextFormat(Qt::PlainText);
        setIndent(4);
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
