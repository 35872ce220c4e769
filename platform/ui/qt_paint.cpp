// The paint context over QPainter that MSG_PAINT hands a window procedure.
#include "platform/ui/qt_paint_context.h"

#include "platform/ui/qt_fonts.h"
#include "platform/ui/qt_latin1_glyphs.h"

#include <QFontMetrics>

namespace {
QColor ToQColor(Color c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// The painter clipped to a row while it lives.
class RowClip {
  public:
    RowClip(QPainter *p, const QRect &row) : p_(p) {
        p_->save();
        p_->setClipRect(row, Qt::IntersectClip);
    }
    ~RowClip() { p_->restore(); }
    RowClip(const RowClip &) = delete;
    RowClip &operator=(const RowClip &) = delete;

  private:
    QPainter *p_;
};
} // namespace

QRect QtPaintContext::rowBox(int baseline) const {
    return QRect(0, baseline - ascent_, w_->width(), ascent_ + descent_);
}

Rect QtPaintContext::updateRect() const {
    int h = w_->height();
    return Rect{update_.left(), h - (update_.top() + update_.height()),
                update_.left() + update_.width(), h - update_.top()};
}

void QtPaintContext::fillRect(const Rect &r, Color c) {
    p_->fillRect(QRect(r.left, w_->height() - r.top, r.right - r.left, r.top - r.bottom),
                 ToQColor(c));
    painted_ = true;
}

void QtPaintContext::selectFont(uint32_t match) {
    if (const QFont *f = FontForMatch(match)) {
        p_->setFont(*f);
        QFontMetrics fm(*f);
        ascent_ = fm.ascent();
        descent_ = fm.descent();
        glyphs_ = Latin1GlyphsFor(match);
    }
}

void QtPaintContext::drawText(int32_t x, int32_t y, std::string_view text, Color c) {
    if (ascent_ < 0) {
        QFontMetrics fm = p_->fontMetrics();
        ascent_ = fm.ascent();
        descent_ = fm.descent();
    }
    const int baseline = w_->height() - y;
    // The glyphs' cells, from the ascent above the baseline to the descent below it, and a
    // pixel beyond either edge for glyphs that overhang their cells.
    const QRect cells(x - 1, baseline - ascent_ - 1, w_->width() - x + 2, ascent_ + descent_ + 2);
    if (!region_.intersects(cells))
        return;
    p_->setPen(ToQColor(c));
    QGlyphRun run;
    const bool plain = glyphs_ && glyphs_->run(text, &run);
    // A row's text touches its own row only: a paint of that row alone then leaves the same
    // pixels as a paint of the whole window, however far a glyph reaches (accents above
    // capitals and some descenders do, by a part of a pixel, more so at a scale of 2).
    const RowClip clip(p_, rowBox(baseline));
    if (plain)
        p_->drawGlyphRun(QPointF(x, baseline), run);
    else
        p_->drawText(QPoint(x, baseline), QString::fromLatin1(text.data(), qsizetype(text.size())));
    painted_ = true;
}
