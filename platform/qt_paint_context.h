// Private to the platform: the drawing context handed to MSG_PAINT, over a QPainter.
#pragma once

#include "platform/paint.h"

#include <QPainter>
#include <QWidget>

class QtPaintContext : public PaintContext {
  public:
    QtPaintContext(QPainter *p, QWidget *w, const QRect &update) : p_(p), w_(w), update_(update) {}
    Rect updateRect() const override;
    void fillRect(const Rect &r, Color c) override;
    void selectFont(uint32_t match) override;
    void drawText(int32_t x, int32_t y, std::string_view text, Color c) override;
    bool painted() const { return painted_; }

  private:
    QPainter *p_;
    QWidget *w_;
    QRect update_;
    bool painted_ = false;
};

// The font behind a match number of the public font list.
const QFont *FontForMatch(uint32_t match);
