// The scroll bar control over QScrollBar: set by its owner, moved by the user.
#include "platform/ui/scroll_bar.h"

#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {
// The bar drawn in two plain colours, a thumb that stands out from its trough, with the
// desktop style's arrows: a desktop's own bar was a light thumb on a light trough.
class BarStyle : public QProxyStyle {
  public:
    // The proxy style takes ownership of the Fusion style it wraps. The thumb is darker than the
    // trough in the light look and lighter than it in the dark one.
    explicit BarStyle(bool dark)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
          thumb_(dark ? QColor(0xA8, 0xA8, 0xA8) : QColor(0x70, 0x70, 0x70)),
          trough_(dark ? QColor(0x26, 0x26, 0x26) : QColor(0xEC, 0xEC, 0xEC)),
          arrow_(dark ? QColor(0xD0, 0xD0, 0xD0) : QColor(0x30, 0x30, 0x30)) {}

    // Controls other than a scroll bar go to the wrapped style unchanged. For a bar, the trough
    // fills the whole rectangle first, so the arrows and the thumb must be painted after it.
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, QPainter *p,
                            const QWidget *w) const override {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(opt);
        if (cc != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(cc, opt, p, w);
            return;
        }
        p->fillRect(opt->rect, trough_);
        const bool vertical = bar->orientation == Qt::Vertical;
        arrow(p, w, bar, subControlRect(cc, bar, SC_ScrollBarSubLine, w),
              vertical ? PE_IndicatorArrowUp : PE_IndicatorArrowLeft);
        arrow(p, w, bar, subControlRect(cc, bar, SC_ScrollBarAddLine, w),
              vertical ? PE_IndicatorArrowDown : PE_IndicatorArrowRight);
        const QRect slider = subControlRect(cc, bar, SC_ScrollBarSlider, w);
        // The thumb is inset by two pixels on both long sides, so a vertical slider 16 pixels wide
        // shows a thumb 12 wide with trough visible beside it; its length along the bar stays
        // exact.
        p->fillRect(vertical ? slider.adjusted(2, 0, -2, 0) : slider.adjusted(0, 2, 0, -2), thumb_);
    }

  private:
    void arrow(QPainter *p, const QWidget *w, const QStyleOptionSlider *bar, const QRect &r,
               PrimitiveElement pe) const {
        // A copy, so the rectangle and colours set for one arrow leave the caller's option as it
        // was. Three palette roles get the colour, so it holds whichever of them the style draws
        // with.
        QStyleOption o = *bar;
        o.rect = r;
        o.palette.setColor(QPalette::ButtonText, arrow_);
        o.palette.setColor(QPalette::WindowText, arrow_);
        o.palette.setColor(QPalette::Text, arrow_);
        proxy()->drawPrimitive(pe, &o, p, w);
    }

    QColor thumb_, trough_, arrow_;
};

// Both styles are built on the first call and shared by all bars; setStyle does not take
// ownership, so dropping a bar leaves them alive.
void apply_look(QScrollBar *bar, bool dark) {
    static BarStyle light(false), darkStyle(true);
    bar->setStyle(dark ? static_cast<QStyle *>(&darkStyle) : &light);
    bar->update();
}
} // namespace

Window CreateScrollBar(Window parent, Window owner, uint32_t id, BarAxis axis) {
    Window w = 0;
    RunOnUi([&] {
        QWidget *pw = WidgetOf(parent);
        if (!pw)
            return;
        auto *bar = new QScrollBar(axis == BarAxis::Horizontal ? Qt::Horizontal : Qt::Vertical, pw);
        // The command line keeps the keyboard; the bar is worked with the pointer only.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(0, 0);
        apply_look(bar, false);
        bar->hide();
        // The handle must be assigned before the connection below, because the slot copies it.
        w = AddUiWindow(WinKind::Control, bar, "scrollbar", nullptr, parent, owner, id);
        // Only the user's moves get here: SetScrollBar blocks the signal while it sets.
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [w, id](int value) {
            if (Window to = WindowOwner(w))
                SendMsg(to, MSG_CONTROL, MakeControlParam(id, CN_SCROLL), FromInt(value));
        });
    });
    return w;
}

// Null when the handle has no widget or its widget is not a scroll bar; callers then do nothing.
static QScrollBar *BarOf(Window sb) {
    return qobject_cast<QScrollBar *>(WidgetOf(sb));
}

void SetScrollBar(Window sb, const ScrollBarState &state) {
    RunOnUi([&] {
        QScrollBar *bar = BarOf(sb);
        if (!bar)
            return;
        // Held to the end of the lambda, as setRange can also change the value when it cuts it to
        // a smaller range.
        const QSignalBlocker quiet(bar);
        const int maximum = state.maximum > 0 ? int(state.maximum) : 0;
        bar->setRange(0, maximum);
        bar->setPageStep(state.page > 0 ? int(state.page) : 1);
        bar->setSingleStep(1);
        // Set after the range, which bounds it: with a maximum of 100, position 120 becomes 100,
        // and a position set before the range would be cut to the old maximum.
        bar->setValue(int(state.position));
    });
}

void SetScrollBarDark(Window sb, bool dark) {
    RunOnUi([&] {
        if (QScrollBar *bar = BarOf(sb))
            apply_look(bar, dark);
    });
}

// For a handle that is no scroll bar the result is a default state. The position is the one the
// bar holds, after any cut to its range.
ScrollBarState QueryScrollBar(Window sb) {
    ScrollBarState s;
    RunOnUi([&] {
        if (QScrollBar *bar = BarOf(sb)) {
            s.maximum = bar->maximum();
            s.page = bar->pageStep();
            s.position = bar->value();
        }
    });
    return s;
}

int32_t ScrollBarWidth() {
    int32_t width = 0;
    RunOnUi([&] {
        if (QStyle *style = QApplication::style())
            width = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    });
    // 16 stands in when there is no application style or it reports no positive width.
    return width > 0 ? width : 16;
}
