// The one-shot watch on the next key or button press, as an application-wide event filter.
#include "platform/ui/input_watch.h"

#include "platform/ui/qt_ui_thread.h"

#include <QApplication>
#include <QEvent>

namespace {
class InputWatch : public QObject {
  public:
    Window target = 0;
    MsgParam token = 0;

  protected:
    bool eventFilter(QObject *obj, QEvent *e) override {
        const QEvent::Type t = e->type();
        if (target && (t == QEvent::KeyPress || t == QEvent::MouseButtonPress)) {
            Window w = target;
            target = 0;
            QCoreApplication::instance()->removeEventFilter(this);
            PostMsg(w, MSG_INPUTSEEN, token);
        }
        return QObject::eventFilter(obj, e);
    }
};

InputWatch *g_watch = nullptr;
} // namespace

void PostOnNextInput(Window w, MsgParam token) {
    RunOnUi([&] {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        if (!g_watch)
            g_watch = new InputWatch; // lives as long as the program's windows
        if (!g_watch->target)
            app->installEventFilter(g_watch);
        g_watch->target = w;
        g_watch->token = token;
    });
}
