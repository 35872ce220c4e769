// The standard frame over QMainWindow: menu bar and accelerators from resources, placement,
// and the close and save-application notices.
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt_input_hold.h"
#include "platform/ui/qt_keys.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/qt_window_text.h"
#include "platform/ui/templates.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>

namespace {
// Wraps a QMainWindow as a numbered window whose events become messages to one client window.
// CreateStdFrame builds the menu and registers the frame, then creates the client as its child and
// connects the two. From then on menu choices, accelerators, close requests, session saves and,
// while the client is disabled, keys are delivered to that client. The functions taking a frame
// handle look the widget up again on the UI thread and do nothing or return defaults if it is no
// frame. Vertical positions count upwards from the primary screen's bottom edge, so they are
// converted from Qt's top-left origin.
class FrameWindow : public QMainWindow {
  public:
    Window handle = 0;
    // Stays 0 until CreateStdFrame has created the client, which is why the handlers test it
    // before delivering.
    Window client = 0;
    // Submenus are entered here too, by their menu action, so they can be enabled or disabled by
    // id like commands.
    std::map<uint32_t, QAction *> items;

    // Qt's normalGeometry() is unreliable once a maximised frame is minimised, so the last
    // geometry seen in the normal state is kept here as the restore rectangle.
    QRect lastNormal;

  protected:
    void moveEvent(QMoveEvent *e) override {
        noteNormal();
        QMainWindow::moveEvent(e);
    }
    void resizeEvent(QResizeEvent *e) override {
        noteNormal();
        QMainWindow::resizeEvent(e);
    }
    // Called on each move and resize; a maximised or minimised frame is skipped, so the rectangle
    // from before that change survives.
    void noteNormal() {
        if (windowState() == Qt::WindowNoState)
            lastNormal = geometry();
    }
    void closeEvent(QCloseEvent *e) override {
        // The frame never closes by itself: the request is refused here and passed on as a
        // message, and the client decides what follows.
        e->ignore();
        if (client)
            Deliver(client, MSG_CLOSE, 0, 0);
    }
    // While a request keeps the client disabled no widget takes the keyboard, so keys reach
    // the frame; the client still gets them and decides (only Break acts then).
    void keyPressEvent(QKeyEvent *e) override {
        if (!forward(e))
            QMainWindow::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent *e) override {
        if (!forward(e))
            QMainWindow::keyReleaseEvent(e);
    }
    // Returns false, leaving the key to Qt, when there is no client, when the client is enabled
    // and gets its keys itself, or when the key has no translation.
    bool forward(QKeyEvent *e) {
        QWidget *c = client ? WidgetOf(client) : nullptr;
        MsgParam mp1, mp2;
        if (!c || c->isEnabled() || !TranslateKey(e, &mp1, &mp2))
            return false;
        Deliver(client, MSG_KEY, mp1, mp2);
        return true;
    }
};

FrameWindow *FrameWidget(Window frame) {
    return dynamic_cast<FrameWindow *>(WidgetOf(frame));
}

QString MenuText(const char *text) {
    QString s = QString::fromLatin1(text);
    // Literal ampersands must be doubled before the tildes become mnemonic marks, or those marks
    // would be doubled as well: "~Cut & Paste" becomes "&Cut && Paste".
    s.replace(QLatin1Char('&'), QLatin1String("&&"));
    s.replace(QLatin1Char('~'), QLatin1Char('&'));
    return s;
}

QKeySequence AccelSequence(const AccelTemplate &a) {
    int mods = 0;
    if (a.mods & KF_CTRL)
        mods |= Qt::ControlModifier;
    if (a.mods & KF_ALT)
        mods |= Qt::AltModifier;
    if (a.mods & KF_SHIFT)
        mods |= Qt::ShiftModifier;
    int key;
    if (a.virtualKey) {
        switch (a.key) {
        case VK_INSERT: key = Qt::Key_Insert; break;
        case VK_DELETE: key = Qt::Key_Delete; break;
        // Function keys are mapped by their distance from F1, so VK_F1 + 4 gives Qt::Key_F5.
        default: key = Qt::Key_F1 + int(a.key - VK_F1); break;
        }
    } else {
        // Expects a capital letter: 'C' lies 2 after 'A' and gives Qt::Key_C.
        key = Qt::Key_A + int(a.key - 'A');
    }
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key)));
}

void BuildMenu(FrameWindow *f, const MenuTemplate &t) {
    std::map<uint32_t, QMenu *> menus;
    for (const MenuItemTemplate &item : t.items) {
        // A submenu has to come before its items in the template; otherwise the lookup yields null
        // and the item lands on the menu bar.
        QMenu *parent = item.parent ? menus[item.parent] : nullptr;
        // An item without text is a separator; at the top level it is dropped.
        if (!item.text) {
            if (parent)
                parent->addSeparator();
            continue;
        }
        bool isSubmenu = false;
        // Nothing in the template marks a submenu: an item is one if another item names it as
        // parent.
        for (const MenuItemTemplate &other : t.items)
            isSubmenu = isSubmenu || other.parent == item.id;
        if (isSubmenu) {
            QMenu *m = parent ? parent->addMenu(MenuText(item.text))
                              : f->menuBar()->addMenu(MenuText(item.text));
            menus[item.id] = m;
            f->items[item.id] = m->menuAction();
            continue;
        }
        QAction *a = parent ? parent->addAction(MenuText(item.text))
                            : f->menuBar()->addAction(MenuText(item.text));
        uint32_t id = item.id;
        // The client is read when the item is triggered, because it does not exist yet while the
        // menu is built. With f as context the connection ends with the frame.
        QObject::connect(a, &QAction::triggered, f, [f, id] {
            if (f->client)
                Deliver(f->client, MSG_COMMAND, id, CMDSRC_MENU);
        });
        f->items[id] = a;
    }
    for (const AccelTemplate &acc : t.accelerators) {
        auto *sc = new QShortcut(AccelSequence(acc), f);
        sc->setContext(Qt::WindowShortcut);
        uint32_t id = acc.command;
        QObject::connect(sc, &QShortcut::activated, f, [f, id] {
            // Accelerators act like their menu items: not while the menu bar or the item
            // is disabled (the client is busy).
            if (!f->client || !f->menuBar()->isEnabled() || WidgetHeld(f->menuBar()))
                return;
            // An accelerator whose command has no menu item is still delivered; only a disabled
            // item blocks it.
            auto it = f->items.find(id);
            if (it != f->items.end() && !it->second->isEnabled())
                return;
            Deliver(f->client, MSG_COMMAND, id, CMDSRC_ACCELERATOR);
        });
    }
}

int ScreenHeight() {
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}
} // namespace

Window CreateStdFrame(std::string_view clientClass, uint32_t menuId, std::string_view title,
                      Window *client) {
    FrameWindow *f = nullptr;
    Window frame = 0;
    RunOnUi([&] {
        // Closing the last window must not end the program, since ending is left to the client.
        QApplication::setQuitOnLastWindowClosed(false);
        f = new FrameWindow;
        f->setWindowTitle(TextToQt(title));
        if (const MenuTemplate *t = LookUpMenuTemplate(menuId)) {
            BuildMenu(f, *t);
            if (uint32_t panel = t->helpPanel) {
                auto *help = new QShortcut(QKeySequence(Qt::Key_F1), f);
                QObject::connect(help, &QShortcut::activated, [panel] { HelpShowPanel(panel); });
            }
        }
        frame = AddUiWindow(WinKind::Frame, f, "frame", nullptr, 0, 0, menuId);
        f->handle = frame;
    });
    // The frame must be registered by now, as its handle is passed as the client's parent and
    // owner. Until the next block stores the client, the frame delivers nothing to it.
    Window c = CreateWindow(clientClass, frame, frame, 0x8008, 0);
    RunOnUi([&] {
        f->client = c;
        if (QWidget *cw = WidgetOf(c))
            f->setCentralWidget(cw);
        // Lets the client save its state when the desktop session ends.
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, f, [f](QSessionManager &) {
            if (f->client)
                Deliver(f->client, MSG_SAVEAPPLICATION, 0, 0);
        });
    });
    if (client)
        *client = c;
    return frame;
}

Window FrameOf(Window client) {
    return WindowParent(client);
}

// Touches widgets, so callers run it inside RunOnUi. Null for an unknown frame or id.
static QAction *MenuAction(Window frame, uint32_t id) {
    FrameWindow *f = FrameWidget(frame);
    if (!f)
        return nullptr;
    auto it = f->items.find(id);
    return it == f->items.end() ? nullptr : it->second;
}

void EnableMenuItem(Window frame, uint32_t id, bool enable) {
    RunOnUi([&] {
        if (QAction *a = MenuAction(frame, id))
            a->setEnabled(enable);
    });
}

void CheckMenuItem(Window frame, uint32_t id, bool check) {
    RunOnUi([&] {
        if (QAction *a = MenuAction(frame, id)) {
            // Must come first: Qt ignores setChecked on an action that is not checkable.
            a->setCheckable(true);
            a->setChecked(check);
        }
    });
}

bool IsMenuItemEnabled(Window frame, uint32_t id) {
    bool r = false;
    RunOnUi([&] {
        if (QAction *a = MenuAction(frame, id))
            r = a->isEnabled();
    });
    return r;
}

bool IsMenuItemChecked(Window frame, uint32_t id) {
    bool r = false;
    RunOnUi([&] {
        if (QAction *a = MenuAction(frame, id))
            r = a->isChecked();
    });
    return r;
}

void EnableMenuBar(Window frame, bool enable) {
    RunOnUi([&] {
        if (FrameWindow *f = FrameWidget(frame))
            f->menuBar()->setEnabled(enable);
    });
}

// A hold is kept apart from the enabled state set by EnableMenuBar; accelerators and
// ActivateMenuBar respect both.
void HoldMenuBar(Window frame, bool hold) {
    RunOnUi([&] {
        if (FrameWindow *f = FrameWidget(frame))
            HoldWidget(f->menuBar(), 0, hold);
    });
}

void ActivateMenuBar(Window frame, bool active) {
    RunOnUi([&] {
        FrameWindow *f = FrameWidget(frame);
        if (!f)
            return;
        QMenuBar *bar = f->menuBar();
        // Leaving the menu bar works even while it is disabled or held; only entering it is
        // refused then.
        if (!active) {
            bar->setActiveAction(nullptr);
            return;
        }
        if (!bar->isEnabled() || WidgetHeld(bar))
            return;
        // Highlights the first entry that can be chosen; if there is none, nothing becomes active.
        for (QAction *a : bar->actions())
            if (a->isEnabled() && a->isVisible() && !a->isSeparator()) {
                bar->setActiveAction(a);
                return;
            }
    });
}

bool MenuBarActive(Window frame) {
    bool active = false;
    RunOnUi([&] {
        if (FrameWindow *f = FrameWidget(frame))
            active = f->menuBar()->activeAction() != nullptr;
    });
    return active;
}

FramePlacement QueryFramePlacement(Window frame) {
    FramePlacement p;
    RunOnUi([&] {
        FrameWindow *f = FrameWidget(frame);
        if (!f)
            return;
        int sh = ScreenHeight();
        if (f->isMinimized())
            p.flags |= PLACE_MINIMIZED;
        if (f->isMaximized())
            p.flags |= PLACE_MAXIMIZED;
        QRect g = f->geometry();
        p.x = g.x();
        p.width = g.width();
        p.height = g.height();
        // Distance from the screen's bottom to the frame's lower edge: on a screen 1080 high, a
        // frame at top 100 with height 700 gets y = 280. QRect::bottom() would be one pixel short,
        // hence the sum.
        p.y = sh - (g.y() + g.height());
        // The rectangle noted in the normal state comes first, then Qt's own, and last the current
        // geometry, so the restore values are filled in even for a frame that was never in the
        // normal state.
        QRect n = f->lastNormal;
        if (n.isEmpty())
            n = f->normalGeometry();
        if (n.isEmpty())
            n = g;
        p.restoreX = n.x();
        p.restoreWidth = n.width();
        p.restoreHeight = n.height();
        p.restoreY = sh - (n.y() + n.height());
    });
    return p;
}

// Two thirds of the usable area, centred, but at least 320 by 240. With 1920 by 1040 usable at the
// top of a screen 1080 high, this gives 1280 by 693 at x = 320, top = 173 and so y = 214. Without
// a screen the default placement is returned.
FramePlacement ProposedFramePlacement() {
    FramePlacement p;
    RunOnUi([&] {
        QScreen *s = QGuiApplication::primaryScreen();
        if (!s)
            return;
        QRect avail = s->availableGeometry();
        int sh = s->geometry().height();
        int w = std::max(320, avail.width() * 2 / 3);
        int h = std::max(240, avail.height() * 2 / 3);
        int x = avail.x() + (avail.width() - w) / 2;
        int top = avail.y() + (avail.height() - h) / 2;
        // Keeps both coordinates at 1 or more, also where the minimum size exceeds the usable
        // area.
        p.x = std::max(1, x);
        p.width = w;
        p.height = h;
        p.y = std::max(1, sh - (top + h));
    });
    return p;
}

void ShowFrameAt(Window frame, int32_t x, int32_t y, int32_t width, int32_t height) {
    RunOnUi([&] {
        FrameWindow *f = FrameWidget(frame);
        if (!f)
            return;
        // Reverses the conversion in QueryFramePlacement: y = 280 and height 700 on a screen 1080
        // high give top 100 again.
        f->setGeometry(x, ScreenHeight() - y - height, width, height);
        f->showNormal();
        f->raise();
        f->activateWindow();
    });
}

void MinimizeFrame(Window frame) {
    RunOnUi([&] {
        if (FrameWindow *f = FrameWidget(frame))
            f->showMinimized();
    });
}

void ScreenSize(int32_t *width, int32_t *height) {
    RunOnUi([&] {
        QScreen *s = QGuiApplication::primaryScreen();
        *width = s ? s->geometry().width() : 0;
        *height = s ? s->geometry().height() : 0;
    });
}

// Returns the number of areas written, at most max, and not the number of screens.
size_t ScreenAreas(ScreenArea *out, size_t max) {
    size_t n = 0;
    RunOnUi([&] {
        QScreen *primary = QGuiApplication::primaryScreen();
        if (!primary)
            return;
        const int sh = primary->geometry().height();
        QList<QScreen *> screens = QGuiApplication::screens();
        // The primary screen is moved to the front, so out[0] describes it whatever order Qt lists
        // the screens in.
        screens.removeAll(primary);
        screens.prepend(primary);
        for (QScreen *s : screens) {
            if (n == max)
                break;
            const QRect g = s->geometry();
            // Every screen is measured against the primary one's height, so all areas share one
            // coordinate system: a screen 1080 high directly above a primary of 1080 starts at y =
            // 1080.
            out[n++] = {g.x(), sh - (g.y() + g.height()), g.width(), g.height()};
        }
    });
    return n;
}
