// The pixels a window keeps between paints, its rows in a ring.
#include "platform/ui/qt_kept_pixels.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>

// The image takes the format of the window's backing store, so copying it there is a plain
// copy of rows.
static QImage::Format ScreenFormat(const QWidget *w) {
    if (QBackingStore *bs = w->window()->backingStore())
        if (auto *img = dynamic_cast<QImage *>(bs->paintDevice()); img && !img->isNull())
            return img->format();
    return QImage::Format_RGB32;
}

// A scale such as 1.5 would put window rows across screen pixels: the window is then
// painted as is and a scroll paints it all (ScrollWindow).
static int WholeScale(const QWidget *w) {
    const qreal dpr = w->devicePixelRatioF();
    const int whole = qRound(dpr);
    return whole >= 1 && qAbs(dpr - whole) < 1e-9 ? whole : 0;
}

bool KeptPixels::Keeps(const QWidget *w) {
    return WholeScale(w) != 0;
}

void KeptPixels::fit(const QWidget *w) {
    const int scale = WholeScale(w);
    if (!image_.isNull() && scale == scale_ && image_.size() == w->size() * scale)
        return;
    scale_ = scale;
    image_ = QImage(w->size() * scale, ScreenFormat(w));
    image_.setDevicePixelRatio(scale);
    top_ = 0;
    whole_ = true;
}

// In window coordinates; the image's rows are scale_ times as many.
void KeptPixels::bands(Band out[2]) const {
    const int h = image_.height() / scale_, width = image_.width() / scale_;
    out[0] = {QRect(0, 0, width, h - top_), top_};
    out[1] = {QRect(0, h - top_, width, top_), top_ - h};
}

void KeptPixels::scroll(const QWidget *w, int dy) {
    const int h = w->height();
    if (image_.isNull() || whole_ || dy == 0 || scale_ != WholeScale(w) ||
        image_.size() != w->size() * scale_ || dy >= h || -dy >= h) {
        whole_ = true;
        return;
    }
    top_ = ((top_ + dy) % h + h) % h;
    const QRect all = w->rect();
    stale_ = stale_.translated(0, -dy) & all;
    stale_ |= dy > 0 ? QRect(0, h - dy, all.width(), dy) : QRect(0, 0, all.width(), -dy);
}

void KeptPixels::paint(QWidget *w, QPainter *screen, const QRegion &shown,
                       const std::function<void(QPainter *, const QRegion &)> &paint) {
    // Where a window pixel is no whole number of screen pixels nothing is kept: the window
    // is painted as is, and a scroll paints all of it (see Keeps).
    if (!Keeps(w)) {
        whole_ = true;
        paint(screen, shown);
        return;
    }
    fit(w);
    if (whole_) {
        stale_ = w->rect();
        whole_ = false;
    }
    Band b[2];
    bands(b);
    if (!stale_.isEmpty()) {
        const QRegion due = stale_;
        stale_ = QRegion();
        QPainter p(&image_);
        for (const Band &band : b) {
            const QRegion part = due & band.rows;
            if (part.isEmpty())
                continue;
            p.save();
            p.translate(0, band.offset);
            p.setClipRegion(part);
            paint(&p, part);
            p.restore();
        }
    }
    // The source is named in the image's own pixels, so a window pixel is copied as the
    // scale_ x scale_ screen pixels it is, not resampled.
    for (const Band &band : b)
        for (const QRect &r : shown &band.rows) {
            const QRect from = r.translated(0, band.offset);
            screen->drawImage(QRectF(r), image_,
                              QRectF(from.x() * scale_, from.y() * scale_, from.width() * scale_,
                                     from.height() * scale_));
        }
}
