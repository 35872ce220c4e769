// Private to the window layer: the glyphs of any character in one display font and its bold and
// italic faces, each looked up once, with the fallback fonts that hold what the font lacks.
#pragma once

#include <QFont>
#include <QRawFont>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Rows of cells are drawn from glyph runs of these, placed at their cells, without the text
// layout's shaping; only a character with marks on it is laid out, in its cell.
class CellGlyphs {
  public:
    explicit CellGlyphs(const QFont &font);

    // Styles: bit 0 bold, bit 1 italic.
    static constexpr int kStyles = 4;
    struct Glyph {
        int font = 0;      // index of the raw font (rawFont)
        quint32 index = 0; // 0: no font has it, the font's own "missing" glyph is drawn
        qreal advance = 0; // its own width, which the cell it is drawn in may not be
    };
    const Glyph &glyph(char32_t cp, int style);
    const QRawFont &rawFont(int font) const { return raws_[size_t(font)]; }
    // The font of a style, for a character that is laid out.
    const QFont &font(int style) const { return fonts_[size_t(style)]; }
    // Whether the style's own face is not as bold as asked (a family without a bold face):
    // its glyphs are then drawn twice, a pixel apart.
    bool overstrike(int style) const { return overstrike_[size_t(style)]; }
    qreal cell() const { return cell_; }

  private:
    Glyph look_up(char32_t cp, int style);
    int font_index(const QRawFont &raw);

    std::array<QFont, kStyles> fonts_;
    std::array<bool, kStyles> overstrike_{};
    std::vector<QRawFont> raws_; // the styles' own first, then the fallbacks met
    std::array<std::array<Glyph, 256>, kStyles> latin1_{};
    std::array<std::array<bool, 256>, kStyles> latin1Known_{};
    std::unordered_map<uint64_t, Glyph> others_;
    qreal cell_ = 0;
};

// The glyphs of the public font list's font `match`, made on its first use; null for a number
// the list does not have. User-interface thread only.
CellGlyphs *CellGlyphsFor(uint32_t match);
