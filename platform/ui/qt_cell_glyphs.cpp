// The display font's glyphs for rows of cells, with Qt's font fallback for what it lacks.
#include "platform/ui/qt_cell_glyphs.h"

#include "platform/ui/qt_fonts.h"
#include "platform/ui/qt_latin1_glyphs.h"

#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <map>
#include <memory>

// Builds the four faces in style order, so a style number is also the index of its font in fonts_
// and of its raw font at the front of raws_. glyph() looks each character up through look_up()
// once per style and keeps the answer; fallback fonts join raws_ behind the four.
CellGlyphs::CellGlyphs(const QFont &font) {
    cell_ = LayoutCellWidth(font);
    for (int style = 0; style < kStyles; ++style) {
        QFont f = font;
        f.setBold(style & 1);
        f.setItalic(style & 2);
        fonts_[size_t(style)] = f;
        raws_.push_back(QRawFont::fromFont(f));
        // Only styles 1 and 3 can need this: bold was asked for, but the raw font is invalid or
        // lighter than DemiBold.
        overstrike_[size_t(style)] =
            (style & 1) && (!raws_.back().isValid() || raws_.back().weight() < QFont::DemiBold);
    }
}

int CellGlyphs::font_index(const QRawFont &raw) {
    for (size_t i = 0; i < raws_.size(); ++i)
        if (raws_[i] == raw)
            return int(i);
    // Appending keeps the indexes held in cached glyphs valid, but may move the elements, so
    // references into raws_ do not survive it.
    raws_.push_back(raw);
    return int(raws_.size() - 1);
}

// The style's own face first; for a character it lacks, the font the text layout falls back
// to (the system's font configuration picks it, as for any other text).
CellGlyphs::Glyph CellGlyphs::look_up(char32_t cp, int style) {
    const QString text = QString::fromUcs4(&cp, 1);
    const QRawFont &own = raws_[size_t(style)];
    Glyph g;
    g.font = style;
    if (own.isValid() && own.supportsCharacter(cp)) {
        const QList<quint32> index = own.glyphIndexesForString(text);
        if (!index.isEmpty() && index[0] != 0) {
            g.index = index[0];
            g.advance = own.advancesForGlyphIndexes(index).value(0).x();
            return g;
        }
    }
    QTextLayout layout(text, fonts_[size_t(style)]);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (!runs.isEmpty() && !runs[0].glyphIndexes().isEmpty() && runs[0].glyphIndexes()[0] != 0) {
        const QRawFont raw = runs[0].rawFont();
        // This may grow raws_, so `own` must not be used from here on.
        g.font = font_index(raw);
        g.index = runs[0].glyphIndexes()[0];
        g.advance = raw.advancesForGlyphIndexes({g.index}).value(0).x();
        return g;
    }
    // The index stays 0 in the style's own font, one cell wide.
    g.advance = cell_;
    return g;
}

const CellGlyphs::Glyph &CellGlyphs::glyph(char32_t cp, int style) {
    style &= kStyles - 1;
    if (cp < 256) {
        Glyph &g = latin1_[size_t(style)][cp];
        if (!latin1Known_[size_t(style)][cp]) {
            g = look_up(cp, style);
            latin1Known_[size_t(style)][cp] = true;
        }
        return g;
    }
    // The style sits above the code point's 32 bits: U+4E2D in style 1 gives 0x100004E2D.
    const uint64_t key = uint64_t(cp) | uint64_t(style) << 32;
    auto it = others_.find(key);
    if (it == others_.end())
        it = others_.emplace(key, look_up(cp, style)).first;
    // The reference outlives later insertions, since a rehash does not move the map's elements.
    return it->second;
}

CellGlyphs *CellGlyphsFor(uint32_t match) {
    static std::map<uint32_t, std::unique_ptr<CellGlyphs>> tables;
    auto it = tables.find(match);
    if (it == tables.end()) {
        const QFont *font = FontForMatch(match);
        // An unknown number is stored as null, so FontForMatch is not asked again.
        it = tables.emplace(match, font ? std::make_unique<CellGlyphs>(*font) : nullptr).first;
    }
    return it->second.get();
}
