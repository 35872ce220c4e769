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

bool KeptPixels::Keeps(const QWidget *w) {
    return w->devicePixelRatioF() == 1.0;
}

void KeptPixels::fit(const QWidget *w) {
    if (!image_.isNull() && image_.size() == w->size())
        return;
    image_ = QImage(w->size(), ScreenFormat(w));
    top_ = 0;
    whole_ = true;
}

void KeptPixels::bands(Band out[2]) const {
    const int h = image_.height(), width = image_.width();
    out[0] = {QRect(0, 0, width, h - top_), top_};
    out[1] = {QRect(0, h - top_, width, top_), top_ - h};
}

void KeptPixels::scroll(const QWidget *w, int dy) {
    const int h = w->height();
    if (image_.isNull() || whole_ || dy == 0 || image_.size() != w->size() || dy >= h || -dy >= h) {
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
    // On a screen whose pixels are not the window's, nothing is kept: the window is painted
    // as is, and scrolled by the window system (see Keeps).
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
    for (const Band &band : b)
        for (const QRect &r : shown &band.rows)
            screen->drawImage(r.topLeft(), image_, r.translated(0, band.offset));
}
