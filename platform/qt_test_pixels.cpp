// Reading a window's pixels for tests: from the backing store the screen shows, or from a
// fresh whole-window render into an image.
#include "platform/test_pixels.h"

#include "platform/qt_internal.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

// Gives tests a window's or a text's pixels as one array of 0xRRGGBB values, top row first. The
// pixels come from the screen's grab, from a new render of the widget, or from a text drawn alone
// on white; all three end in the same conversion from QImage. The work runs on the user-interface
// thread, and a false result means the output is not to be used.
static bool to_pixels(const QImage &source, WindowPixels *out) {
    if (source.isNull())
        return false;
    // RGB32 has four bytes to a pixel, which lets a scan line be read as QRgb; the mask below then
    // drops the unused top byte, 0xFF112233 becoming 0x112233.
    QImage img = source.convertToFormat(QImage::Format_RGB32);
    out->width = img.width();
    out->height = img.height();
    out->rgb.resize(size_t(img.width()) * size_t(img.height()));
    // Rows are fetched one by one, as a scan line may be padded, and stored without gaps: in an
    // image 10 wide, x 3 of row 2 lands at index 23.
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            out->rgb[size_t(y) * size_t(img.width()) + size_t(x)] = line[x] & 0xFFFFFF;
    }
    return true;
}

// The screen's grab of a top-level window reads that window's backing store, which holds
// what every paint and scroll so far has put there.
bool ShownPixels(Window w, WindowPixels *out) {
    bool ok = false;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt || !wgt->isVisible())
            return;
        QWidget *top = wgt->window();
        // Null until the top-level window has a native window; there is nothing to grab before
        // that.
        QWindow *handle = top->windowHandle();
        QScreen *screen = handle ? handle->screen() : QGuiApplication::primaryScreen();
        if (!handle || !screen)
            return;
        const QPoint at = wgt->mapTo(top, QPoint(0, 0));
        QPixmap shot =
            screen->grabWindow(handle->winId(), at.x(), at.y(), wgt->width(), wgt->height());
        // A grab of another size than the widget, as a scaled display may give, fails, since its
        // pixels would not match the widget's one to one.
        ok = to_pixels(shot.toImage(), out) && out->width == wgt->width() &&
             out->height == wgt->height();
    });
    return ok;
}

bool RepaintedPixels(Window w, WindowPixels *out) {
    bool ok = false;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        ok = to_pixels(wgt->grab().toImage(), out);
    });
    return ok;
}
