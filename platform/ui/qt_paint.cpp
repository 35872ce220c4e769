// Fonts of the public font list and the paint context over QPainter.
#include "platform/ui/qt_paint_context.h"

#include "platform/ui/qt_latin1_glyphs.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
struct FontTable {
    std::vector<FontInfo> infos;
    std::vector<QFont> fonts; // index = match - 1
};

// Modern desktops have few bitmap fonts, so every fixed-pitch family is offered at each
// size from 2 to 20 points as a sized entry with its real metrics; scalable families are
// listed once more as outline entries.
const FontTable &Table() {
    static std::once_flag once;
    static FontTable table;
    std::call_once(once, [] {
        QStringList families = QFontDatabase::families();
        for (const QString &family : families) {
            if (QFontDatabase::isPrivateFamily(family))
                continue;
            bool fixed = QFontDatabase::isFixedPitch(family);
            if (fixed) {
                for (int pt = 2; pt <= 20; ++pt) {
                    QFont f(family, pt);
                    f.setStyleHint(QFont::TypeWriter);
                    QFontMetrics fm(f);
                    FontInfo info;
                    std::strncpy(info.face, family.toLatin1().constData(), sizeof info.face - 1);
                    info.pointSizeTenths = pt * 10;
                    info.fixedPitch = true;
                    info.outline = false;
                    info.maxBaselineExt = fm.height();
                    info.lowerDescent = fm.descent();
                    info.avgCharWidth = fm.horizontalAdvance(QLatin1Char('x'));
                    table.fonts.push_back(f);
                    info.match = uint32_t(table.fonts.size());
                    table.infos.push_back(info);
                }
            }
            if (QFontDatabase::isScalable(family)) {
                QFont f(family, 10);
                QFontMetrics fm(f);
                FontInfo info;
                std::strncpy(info.face, family.toLatin1().constData(), sizeof info.face - 1);
                info.pointSizeTenths = 0;
                info.fixedPitch = fixed;
                info.outline = true;
                info.maxBaselineExt = fm.height();
                info.lowerDescent = fm.descent();
                info.avgCharWidth = fm.averageCharWidth();
                table.fonts.push_back(f);
                info.match = uint32_t(table.fonts.size());
                table.infos.push_back(info);
            }
        }
    });
    return table;
}

QColor ToQColor(Color c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}
} // namespace

uint32_t QueryPublicFonts(FontInfo *out, uint32_t max) {
    const FontTable &t = Table();
    if (out)
        for (uint32_t i = 0; i < max && i < t.infos.size(); ++i)
            out[i] = t.infos[i];
    return uint32_t(t.infos.size());
}

void ConsoleFontFace(char *buf, size_t size) {
    if (size == 0)
        return;
    QByteArray face = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toLatin1();
    std::strncpy(buf, face.constData(), size - 1);
    buf[size - 1] = '\0';
}

const QFont *FontForMatch(uint32_t match) {
    const FontTable &t = Table();
    return match >= 1 && match <= t.fonts.size() ? &t.fonts[match - 1] : nullptr;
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
    if (glyphs_ && glyphs_->run(text, &run))
        p_->drawGlyphRun(QPointF(x, baseline), run);
    else
        p_->drawText(QPoint(x, baseline), QString::fromLatin1(text.data(), qsizetype(text.size())));
    painted_ = true;
}
