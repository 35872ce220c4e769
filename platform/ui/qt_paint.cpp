// The paint context over QPainter that MSG_PAINT hands a window procedure.
#include "platform/ui/qt_paint_context.h"

#include "platform/ui/qt_cell_glyphs.h"
#include "platform/ui/qt_fonts.h"
#include "platform/ui/qt_latin1_glyphs.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QVector>

namespace {
QColor ToQColor(Color c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// The painter clipped to a row while it lives, unless what is being painted lies within the
// row anyway (the repaint of one row, as an echo brings).
class RowClip {
  public:
    RowClip(QPainter *p, const QRect &row, const QRect &painted)
        : p_(row.contains(painted) ? nullptr : p) {
        if (!p_)
            return;
        p_->save();
        p_->setClipRect(row, Qt::IntersectClip);
    }
    ~RowClip() {
        if (p_)
            p_->restore();
    }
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
        cells_ = CellGlyphsFor(match);
        underlinePos_ = fm.underlinePos();
        lineWidth_ = fm.lineWidth() > 0 ? fm.lineWidth() : 1;
    }
}

bool QtPaintContext::rowDue(int32_t x, int baseline) {
    if (ascent_ < 0) {
        QFontMetrics fm = p_->fontMetrics();
        ascent_ = fm.ascent();
        descent_ = fm.descent();
    }
    // The glyphs' cells, from the ascent above the baseline to the descent below it, and a
    // pixel beyond either edge for glyphs that overhang their cells.
    const QRect cells(x - 1, baseline - ascent_ - 1, w_->width() - x + 2, ascent_ + descent_ + 2);
    return region_.intersects(cells);
}

void QtPaintContext::drawText(int32_t x, int32_t y, std::string_view text, Color c) {
    const int baseline = w_->height() - y;
    if (!rowDue(x, baseline))
        return;
    p_->setPen(ToQColor(c));
    QGlyphRun run;
    const bool plain = glyphs_ && glyphs_->run(text, &run);
    // A row's text touches its own row only: a paint of that row alone then leaves the same
    // pixels as a paint of the whole window, however far a glyph reaches (accents above
    // capitals and some descenders do, by a part of a pixel, more so at a scale of 2).
    const RowClip clip(p_, rowBox(baseline), update_);
    if (plain)
        p_->drawGlyphRun(QPointF(x, baseline), run);
    else
        p_->drawText(QPoint(x, baseline), QString::fromLatin1(text.data(), qsizetype(text.size())));
    painted_ = true;
}

namespace {

// Glyphs of one raw font in one colour, gathered along a row and drawn as one run.
struct GlyphBatch {
    int font = -1;
    Color color = 0;
    bool twice = false; // overstruck bold
    QVector<quint32> glyphs;
    QVector<QPointF> places;
};

void draw_batch(QPainter *p, const CellGlyphs &g, const QPointF &origin, GlyphBatch &b) {
    if (b.glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(g.rawFont(b.font));
    run.setGlyphIndexes(b.glyphs);
    run.setPositions(b.places);
    p->setPen(ToQColor(b.color));
    p->drawGlyphRun(origin, run);
    if (b.twice)
        p->drawGlyphRun(origin + QPointF(1, 0), run);
    b.glyphs.clear();
    b.places.clear();
}

// The first character of a cell's UTF-8 text, and whether marks follow it.
char32_t first_character(std::string_view s, bool *more) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (n > s.size())
        n = s.size();
    char32_t cp = n == 1 ? b0 : b0 & (0x7F >> n);
    for (size_t i = 1; i < n; ++i)
        cp = cp << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
    *more = s.size() > n;
    return cp;
}

} // namespace

// A glyph narrower than its cells stands in their middle (a wide character from a fallback
// font); one wider is narrowed to fit them, so that it never reaches into the next cell.
void QtPaintContext::drawCells(int32_t x, int32_t y, std::string_view text,
                               std::span<const PaintCell> cells) {
    const int baseline = w_->height() - y;
    if (cells.empty() || !rowDue(x, baseline))
        return;
    painted_ = true;
    const RowClip clip(p_, rowBox(baseline), update_);
    if (!cells_) {
        // Not a font of the list: each cell by the general layout, at the painter's pitch.
        const qreal pitch = LayoutCellWidth(p_->font());
        for (const PaintCell &c : cells) {
            p_->setPen(ToQColor(c.color));
            p_->drawText(
                QPointF(x + c.column * pitch, baseline),
                QString::fromUtf8(text.data() + c.textBegin, qsizetype(c.textEnd - c.textBegin)));
        }
        return;
    }
    CellGlyphs &g = *cells_;
    const qreal pitch = g.cell();
    const QPointF origin(x, baseline);
    GlyphBatch batch;
    for (const PaintCell &c : cells) {
        if (c.textEnd <= c.textBegin)
            continue;
        const std::string_view chars = text.substr(c.textBegin, c.textEnd - c.textBegin);
        const int style = (c.style & CELL_BOLD ? 1 : 0) | (c.style & CELL_ITALIC ? 2 : 0);
        const qreal left = c.column * pitch, room = c.width * pitch;
        bool marks = false;
        const char32_t cp = first_character(chars, &marks);
        if (c.style & CELL_UNDERLINE)
            p_->fillRect(QRectF(x + left, baseline + underlinePos_, room, lineWidth_),
                         ToQColor(c.color));
        if (marks) {
            // A character with marks on it is laid out, as the marks' places depend on it.
            draw_batch(p_, g, origin, batch);
            p_->save();
            p_->setFont(g.font(style));
            p_->setPen(ToQColor(c.color));
            p_->setClipRect(QRectF(x + left, baseline - ascent_, room, ascent_ + descent_),
                            Qt::IntersectClip);
            p_->drawText(QPointF(x + left, baseline),
                         QString::fromUtf8(chars.data(), qsizetype(chars.size())));
            p_->restore();
            continue;
        }
        const CellGlyphs::Glyph &glyph = g.glyph(cp, style);
        if (glyph.advance > room + 0.5) {
            draw_batch(p_, g, origin, batch);
            GlyphBatch alone{
                glyph.font, c.color, g.overstrike(style), {glyph.index}, {QPointF(0, 0)}};
            p_->save();
            p_->translate(x + left, baseline);
            p_->scale(room / glyph.advance, 1);
            draw_batch(p_, g, QPointF(0, 0), alone);
            p_->restore();
            continue;
        }
        if (glyph.font != batch.font || c.color != batch.color ||
            g.overstrike(style) != batch.twice) {
            draw_batch(p_, g, origin, batch);
            batch.font = glyph.font;
            batch.color = c.color;
            batch.twice = g.overstrike(style);
        }
        const qreal inset = glyph.advance < room - 0.01 && glyph.font >= CellGlyphs::kStyles
                                ? (room - glyph.advance) / 2
                                : 0;
        batch.glyphs.append(glyph.index);
        batch.places.append(QPointF(left + inset, 0));
    }
    draw_batch(p_, g, origin, batch);
}
