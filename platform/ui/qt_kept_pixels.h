// Private to the window layer: the pixels a window keeps between paints (KeepWindowPixels).
#pragma once

#include <QImage>
#include <QRegion>
#include <functional>

class QPainter;
class QWidget;

// The window procedure paints into this image and the screen is given copies of it. The
// image holds the window's rows in a ring: a scroll only moves where the top row is kept,
// so moving the whole window's text by a line costs no copy at all, and showing it one copy
// to the window system with no round trip through the window system's own scrolling. What
// the window system asks to have shown again is copied from the image without waking the
// procedure. The image is in the screen's pixels, so at a scale factor of 2 a window pixel
// is four of them, and every copy is of whole screen pixels, never resampled.
class KeptPixels {
  public:
    // Whether the pixels of window w are kept: where a window pixel is a whole number of
    // screen pixels, so that a move of whole window rows is one of whole screen rows.
    static bool Keeps(const QWidget *w);
    // Parts the procedure has to paint again (window coordinates, top-left origin).
    void invalidate(const QRegion &r) { stale_ |= r; }
    void invalidateAll() { whole_ = true; }
    // Moves the kept rows up by dy pixels (down for negative dy). What was still to be
    // painted moves with the rows around it; what the move uncovered is to be painted.
    void scroll(const QWidget *w, int dy);
    // A paint event over `shown`: first the stale parts are painted into the image by
    // `paint` (a painter on the image, clipped to them, and that region, both in window
    // coordinates), then `shown` is copied from the image onto `screen`.
    void paint(QWidget *w, QPainter *screen, const QRegion &shown,
               const std::function<void(QPainter *, const QRegion &)> &paint);

  private:
    // A missing or outgrown image is made anew, all of it stale.
    void fit(const QWidget *w);
    // The parts of window rows [0, height) as they lie in the ring: the rows from the top
    // down to the ring's end, and the rest from the ring's start; each with the offset that
    // takes window rows to image rows.
    struct Band {
        QRect rows;
        int offset;
    };
    void bands(Band out[2]) const;

    QImage image_; // window-sized, in screen pixels (scale_ of them a window pixel)
    QRegion stale_;
    int scale_ = 1;
    int top_ = 0; // the window row whose pixels the image's first rows hold
    bool whole_ = true;
};
