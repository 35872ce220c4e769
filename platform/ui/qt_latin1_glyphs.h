// Private to the window layer: the glyphs of the Latin-1 characters in one font, looked up once.
#pragma once

#include <QGlyphRun>
#include <QRawFont>
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

class QFont;

// A row of such text in a fixed-pitch font is drawn as a run of these glyphs, one cell
// apart, without the shaping that the general text layout does for every string: that
// shaping costs several times the drawing of a short row, and for these characters in such
// a font it yields exactly these glyphs at exactly these places.
class Latin1Glyphs {
  public:
    explicit Latin1Glyphs(const QFont &font);
    // The run for `text` from the pen position, or false when a character is not drawn as a
    // plain glyph of its own (a control character, one the font lacks, one of another width)
    // and the general layout must draw the text.
    bool run(std::string_view text, QGlyphRun *out) const;

  private:
    QRawFont raw_;
    std::array<uint32_t, 256> index_{};
    std::bitset<256> plain_;
    qreal cell_ = 0;
};

// The cell of a fixed-pitch font as the toolkit's text layout measures it.
qreal LayoutCellWidth(const QFont &font);

// The table of the public font list's font `match`, made on its first use; null when the
// font is not a fixed-pitch one. User-interface thread only.
const Latin1Glyphs *Latin1GlyphsFor(uint32_t match);
