// Private to the window layer: the drawing context handed to MSG_PAINT, over a QPainter.
#pragma once

#include "platform/ui/paint.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

// Text that lies wholly outside the paint's region is not drawn at all: the painter would clip
// it away, but only after laying out and rasterising its glyphs, and a paint for one echoed
// character would still cost every visible row.
class QtPaintContext : public PaintContext {
  public:
    QtPaintContext(QPainter *p, QWidget *w, const QRegion &region)
        : p_(p), w_(w), update_(region.boundingRect()), region_(region) {}
    Rect updateRect() const override;
    void fillRect(const Rect &r, Color c) override;
    void selectFont(uint32_t match) override;
    void drawText(int32_t x, int32_t y, std::string_view text, Color c) override;
    void drawCells(int32_t x, int32_t y, std::string_view text,
                   std::span<const PaintCell> cells) override;
    bool painted() const { return painted_; }

  private:
    // The row of text whose baseline is at `baseline` (top-left coordinates).
    QRect rowBox(int baseline) const;
    // The ascent and descent of the font, taken from the painter's when none was selected;
    // false when the row at `baseline` lies outside what is being painted.
    bool rowDue(int32_t x, int baseline);

    QPainter *p_;
    QWidget *w_;
    QRect update_;
    QRegion region_;
    // Of the selected font; taken from the painter's own font only when text is drawn before
    // any font is selected, as laying out that font's metrics costs more than a row's text.
    int ascent_ = -1, descent_ = -1;
    // Of the selected font, when it is a fixed-pitch one.
    const class Latin1Glyphs *glyphs_ = nullptr;
    class CellGlyphs *cells_ = nullptr;
    int underlinePos_ = 1, lineWidth_ = 1;
    bool painted_ = false;
};
