// The window of a procedure: its widget, its paints and kept pixels, invalidating, scrolling.
#include "platform/ui/qt_proc_window.h"

#include "platform/ui/qt_kept_pixels.h"
#include "platform/ui/qt_keys.h"
#include "platform/ui/qt_paint_context.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <memory>
#include <vector>

namespace {
// The widget whose paint event is running. Qt repaints the children of a painted area by
// itself, so invalidating them from the parent's paint would only start the next paint: an
// endless loop on an idle window.
QWidget *g_painting = nullptr;
// While set, windows that keep their pixels paint afresh into whatever is painted on.
bool g_paintAfresh = false;

class ProcWidget : public QWidget {
  public:
    explicit ProcWidget(QWidget *parent) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(false);
    }
    Window handle = 0;

    std::unique_ptr<KeptPixels> kept; // KeepWindowPixels

  protected:
    void paintEvent(QPaintEvent *ev) override {
        QPainter painter(this);
        if (kept && !g_paintAfresh)
            kept->paint(this, &painter, ev->region(),
                        [this](QPainter *p, const QRegion &due) { paintProc(p, due); });
        else
            paintProc(&painter, ev->region());
    }
    void resizeEvent(QResizeEvent *) override {
        if (kept)
            kept->invalidateAll();
        Deliver(handle, MSG_SIZE, MsgParam(width()), MsgParam(height()));
    }
    // A window procedure draws the same whether its window is enabled or not, so enabling
    // and disabling (around every request) repaints nothing; Qt would repaint all of it.
    void changeEvent(QEvent *e) override {
        if (e->type() == QEvent::EnabledChange)
            return;
        QWidget::changeEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override { press(e); }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton)
            Deliver(handle, MSG_BUTTON1UP, x(e), y(e));
    }
    void mouseMoveEvent(QMouseEvent *e) override { Deliver(handle, MSG_MOUSEMOVE, x(e), y(e)); }
    void wheelEvent(QWheelEvent *e) override {
        if (int turn = e->angleDelta().y())
            Deliver(handle, MSG_WHEEL, FromInt(turn), 0);
        e->accept();
    }
    void keyPressEvent(QKeyEvent *e) override { key(e); }
    void keyReleaseEvent(QKeyEvent *e) override { key(e); }

  private:
    void paintProc(QPainter *painter, const QRegion &region) {
        QtPaintContext ctx(painter, this, region);
        QWidget *outer = g_painting;
        g_painting = this;
        Deliver(handle, MSG_PAINT, reinterpret_cast<MsgParam>(&ctx), 0);
        g_painting = outer;
    }
    MsgParam x(QMouseEvent *e) { return FromInt(intptr_t(e->position().x())); }
    // Pixel row r (top 0) covers y from height-1-r to height-r in lower-left coordinates.
    MsgParam y(QMouseEvent *e) { return FromInt(intptr_t(height() - 1 - int(e->position().y()))); }
    void press(QMouseEvent *e) {
        if (e->button() == Qt::LeftButton)
            Deliver(handle, MSG_BUTTON1DOWN, x(e), y(e));
        else if (e->button() == Qt::RightButton)
            Deliver(handle, MSG_BUTTON2DOWN, x(e), y(e));
        else if (e->button() == Qt::MiddleButton)
            Deliver(handle, MSG_BUTTON3DOWN, x(e), y(e));
    }
    void key(QKeyEvent *e) {
        MsgParam mp1, mp2;
        if (TranslateKey(e, &mp1, &mp2))
            Deliver(handle, MSG_KEY, mp1, mp2);
    }
};

KeptPixels *KeptOf(QWidget *wgt) {
    auto *pw = dynamic_cast<ProcWidget *>(wgt);
    return pw ? pw->kept.get() : nullptr;
}

// Widgets whose updates wait for the next UpdateWindow in their top-level window.
std::vector<QPointer<QWidget>> g_paintsHeld;

void release_paints(const QWidget *top, const QWidget *only) {
    std::erase_if(g_paintsHeld, [&](const QPointer<QWidget> &p) {
        if (p && ((only && p != only) || (top && p->window() != top)))
            return false;
        if (p)
            p->setUpdatesEnabled(true); // which invalidates all of it
        return true;
    });
}

// Qt keeps what is to be repainted per top-level window and asks for it with a posted
// update request; serving that request at once paints and shows it.
void paint_due(QWidget *wgt) {
    if (!g_painting && wgt->isVisible())
        QCoreApplication::sendPostedEvents(wgt->window(), QEvent::UpdateRequest);
}

// Widget height, for flipping between Qt's top-left and our lower-left coordinates.
int FlipY(const QWidget *wgt, int y) {
    return wgt->height() - y;
}
} // namespace

Window CreateProcWindow(QWidget *parentWidget, std::string_view cls, WindowProc proc, Window parent,
                        Window owner, uint32_t id) {
    auto *pw = new ProcWidget(parentWidget);
    Window w = AddUiWindow(WinKind::Proc, pw, cls, proc, parent, owner, id);
    pw->handle = w;
    pw->show();
    return w;
}

QPixmap GrabAfresh(QWidget *wgt) {
    g_paintAfresh = true;
    QPixmap fresh = wgt->grab();
    g_paintAfresh = false;
    return fresh;
}

void InvalidateRect(Window w, const Rect *r) {
    Rect copy = r ? *r : Rect{};
    bool whole = r == nullptr;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt || (g_painting && g_painting->isAncestorOf(wgt)))
            return;
        const QRect rect = whole ? wgt->rect()
                                 : QRect(copy.left, FlipY(wgt, copy.top), copy.right - copy.left,
                                         copy.top - copy.bottom);
        if (KeptPixels *kept = KeptOf(wgt))
            kept->invalidate(rect);
        wgt->update(rect);
    });
}

void UpdateWindow(Window w) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w)) {
            paint_due(wgt);
            if (!g_paintsHeld.empty() && !g_painting)
                release_paints(wgt->window(), nullptr);
        }
    });
}

void ScrollWindow(Window w, int32_t dy) {
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        // Kept pixels move with the rows still to be painted among them, so nothing need be
        // painted first. Where a window row is no whole number of screen rows, a move of the
        // screen's pixels would put the rows between them: the window is painted afresh.
        if (KeptPixels *kept = KeptOf(wgt)) {
            if (KeptPixels::Keeps(wgt))
                kept->scroll(wgt, dy);
            else
                kept->invalidateAll();
            wgt->update();
            return;
        }
        paint_due(wgt);
        wgt->scroll(0, -dy);
    });
}

void KeepWindowPixels(Window w) {
    RunOnUi([&] {
        if (auto *pw = dynamic_cast<ProcWidget *>(WidgetOf(w)); pw && !pw->kept) {
            pw->kept = std::make_unique<KeptPixels>();
            pw->update();
        }
    });
}

void SetOpaquePaint(Window w, bool opaque) {
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(w))
            wgt->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    });
}

void SetWindowTextWithNextPaint(Window w, std::string_view text, uint32_t limitMs) {
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (wgt && wgt->updatesEnabled() && wgt->isVisible()) {
            wgt->setUpdatesEnabled(false);
            g_paintsHeld.push_back(wgt);
            QTimer::singleShot(std::chrono::milliseconds(limitMs), wgt,
                               [wgt] { release_paints(nullptr, wgt); });
        }
        SetWindowText(w, text);
    });
}
