// Latin-1 glyph tables of the fonts the display draws in.
#include "platform/ui/qt_latin1_glyphs.h"

#include "platform/ui/qt_fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>
#include <QVector>
#include <cmath>
#include <map>
#include <memory>

// What the general layout draws as the character's own glyph: the printable characters,
// but not the soft hyphen, which it draws only at a line break.
static bool Printable(unsigned c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c != 0xAD);
}

Latin1Glyphs::Latin1Glyphs(const QFont &font) : raw_(QRawFont::fromFont(font)) {
    if (!raw_.isValid())
        return;
    QString all;
    for (unsigned c = 0; c < 256; ++c)
        all.append(QChar(char16_t(c)));
    const QVector<quint32> glyphs = raw_.glyphIndexesForString(all);
    const QVector<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    if (glyphs.size() != 256 || advances.size() != 256)
        return;
    cell_ = LayoutCellWidth(font);
    for (unsigned c = 0; c < 256; ++c) {
        index_[c] = glyphs[int(c)];
        plain_[c] =
            Printable(c) && glyphs[int(c)] != 0 && std::abs(advances[int(c)].x() - cell_) < 0.02;
    }
}

qreal LayoutCellWidth(const QFont &font) {
    // The width of many cells, so that any rounding the layout does to each advance is in it.
    return QFontMetricsF(font).horizontalAdvance(QString(64, QLatin1Char('x'))) / 64;
}

bool Latin1Glyphs::run(std::string_view text, QGlyphRun *out) const {
    QVector<quint32> glyphs;
    QVector<QPointF> places;
    glyphs.reserve(qsizetype(text.size()));
    places.reserve(qsizetype(text.size()));
    qreal x = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (!plain_[c])
            return false;
        glyphs.append(index_[c]);
        places.append(QPointF(x, 0));
        x += cell_;
    }
    out->setRawFont(raw_);
    out->setGlyphIndexes(glyphs);
    out->setPositions(places);
    return true;
}

const Latin1Glyphs *Latin1GlyphsFor(uint32_t match) {
    static std::map<uint32_t, std::unique_ptr<Latin1Glyphs>> tables;
    auto it = tables.find(match);
    if (it == tables.end()) {
        const QFont *font = FontForMatch(match);
        std::unique_ptr<Latin1Glyphs> table;
        if (font && QFontInfo(*font).fixedPitch())
            table = std::make_unique<Latin1Glyphs>(*font);
        it = tables.emplace(match, std::move(table)).first;
    }
    return it->second.get();
}
