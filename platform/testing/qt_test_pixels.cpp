// Reading a window's pixels for tests: from the backing store the screen shows, or from a
// fresh whole-window render into an image.
#include "platform/testing/test_pixels.h"

#include "platform/ui/qt_fonts.h"
#include "platform/ui/qt_latin1_glyphs.h"
#include "platform/ui/qt_paint_context.h"
#include "platform/ui/qt_proc_window.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QBackingStore>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>

static bool to_pixels(const QImage &source, WindowPixels *out) {
    if (source.isNull())
        return false;
    QImage img = source.convertToFormat(QImage::Format_RGB32);
    out->width = img.width();
    out->height = img.height();
    out->rgb.resize(size_t(img.width()) * size_t(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            out->rgb[size_t(y) * size_t(img.width()) + size_t(x)] = line[x] & 0xFFFFFF;
    }
    return true;
}

// Both readings are in the screen's pixels, which at a scale factor other than 1 are not the
// window's: the comparison is of what the user sees, pixel for pixel.
static QRect DeviceRect(const QWidget *wgt, QPoint at) {
    const qreal dpr = wgt->devicePixelRatioF();
    return QRect(qRound(at.x() * dpr), qRound(at.y() * dpr), qRound(wgt->width() * dpr),
                 qRound(wgt->height() * dpr));
}

// A top-level window's backing store holds what every paint and scroll so far has put there,
// and is what the window system is given to show.
bool ShownPixels(Window w, WindowPixels *out) {
    bool ok = false;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt || !wgt->isVisible())
            return;
        QWidget *top = wgt->window();
        QBackingStore *store = top->backingStore();
        auto *image = store ? dynamic_cast<QImage *>(store->paintDevice()) : nullptr;
        if (!image || image->isNull())
            return;
        const QRect r = DeviceRect(wgt, wgt->mapTo(top, QPoint(0, 0)));
        ok = image->rect().contains(r) && to_pixels(image->copy(r), out);
        out->scale = wgt->devicePixelRatioF();
    });
    return ok;
}

bool RepaintedPixels(Window w, WindowPixels *out) {
    bool ok = false;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(w);
        if (!wgt)
            return;
        ok = to_pixels(GrabAfresh(wgt).toImage(), out);
        out->scale = wgt->devicePixelRatioF();
    });
    return ok;
}

bool DrawnTextPixels(uint32_t match, std::string_view text, TextDrawing how, WindowPixels *out,
                     TextRowBox *row) {
    bool ok = false;
    RunOnUi([&] {
        const QFont *font = FontForMatch(match);
        if (!font)
            return;
        const QString s = QString::fromLatin1(text.data(), qsizetype(text.size()));
        const QFontMetrics fm(*font);
        // Room for glyphs that overhang their cells on either side.
        const int margin = 2 + fm.height();
        QWidget sized; // gives the context the size it flips its coordinates by
        sized.resize(fm.horizontalAdvance(s) + 2 * margin, fm.height() + 2 * margin);
        QImage img(sized.size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            const int baseline = margin + fm.ascent();
            if (row)
                *row = TextRowBox{margin, margin + fm.ascent() + fm.descent()};
            if (how != TextDrawing::Context)
                p.setClipRect(QRect(0, margin, img.width(), fm.ascent() + fm.descent()));
            if (how == TextDrawing::Layout) {
                p.setFont(*font);
                p.setPen(Qt::black);
                p.drawText(QPoint(margin, baseline), s);
            } else if (how == TextDrawing::LayoutPerCell) {
                p.setFont(*font);
                p.setPen(Qt::black);
                const qreal cell = LayoutCellWidth(*font);
                for (qsizetype i = 0; i < s.size(); ++i)
                    p.drawText(QPointF(margin + qreal(i) * cell, baseline), QString(s[i]));
            } else {
                QtPaintContext ctx(&p, &sized, QRegion(img.rect()));
                ctx.selectFont(match);
                ctx.drawText(margin, sized.height() - baseline, text, 0x000000);
            }
        }
        ok = to_pixels(img, out);
    });
    return ok;
}
