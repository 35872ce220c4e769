// What texts need where Qt's widgets draw them: the widths dialogs grow to, and the view the
// no-text-cut-short tests look at.
#include "platform/ui/qt_text_fit.h"
#include "platform/ui/qt_window_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QWidget>
#include <climits>

namespace {

// A window manager may put a menu or icon button, minimise, maximise and close beside the
// title, and centres the title between them: room for two on each side.
constexpr int kTitleButtons = 4;

// The text as drawn: "&&" is one ampersand, any other "&" only underlines what follows.
QString WithoutMnemonics(const QString &text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

Rect ToRect(const QWidget *w) {
    const QWidget *parent = w->parentWidget();
    const int h = parent ? parent->height() : w->height();
    const QRect g = w->geometry();
    return Rect{g.left(), h - (g.top() + g.height()), g.left() + g.width(), h - g.top()};
}

QStyleOptionButton ButtonOption(const QAbstractButton *b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (auto *push = qobject_cast<const QPushButton *>(b)) {
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
    }
    return opt;
}

QStyleOptionGroupBox GroupOption(const QGroupBox *g) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    return opt;
}

// Where the style draws a group box's title.
QRect GroupTitleRect(const QGroupBox *g) {
    QStyleOptionGroupBox opt = GroupOption(g);
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
}

} // namespace

int CaptionWidthNeeded(const QWidget *window, const QString &caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    const int button = std::max(
        window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), fm.height() + 8);
    return fm.horizontalAdvance(caption) + kTitleButtons * button + 2 * fm.averageCharWidth();
}

int TextWidthNeeded(const QWidget *control) {
    if (auto *g = qobject_cast<const QGroupBox *>(control)) {
        if (g->title().isEmpty())
            return 0;
        const QRect title = GroupTitleRect(g);
        return title.width() + 2 * std::max(title.left(), 0);
    }
    if (auto *l = qobject_cast<const QLabel *>(control))
        return l->text().isEmpty() || l->wordWrap() ? 0 : l->sizeHint().width();
    if (auto *b = qobject_cast<const QAbstractButton *>(control))
        return b->sizeHint().width();
    return 0;
}

int TextHeightNeeded(const QWidget *control) {
    // Buttons' templates leave room around the text; a label is exactly one line high.
    if (auto *l = qobject_cast<const QLabel *>(control))
        return l->text().isEmpty() || l->wordWrap() ? 0 : l->sizeHint().height();
    return 0;
}

DialogControlView InspectControl(const QWidget *control, uint32_t id) {
    DialogControlView v;
    v.id = id;
    v.rect = ToRect(control);
    const QFontMetrics fm(control->font());
    QSize need, room;
    if (auto *l = qobject_cast<const QLabel *>(control)) {
        const int m = l->margin();
        const QRect r = l->contentsRect().adjusted(m, m, -m, -m);
        room = r.size();
        v.text = QtToText(l->text());
        need = l->wordWrap() ? fm.boundingRect(QRect(0, 0, r.width(), INT_MAX / 2),
                                               Qt::TextWordWrap, l->text())
                                   .size()
                             : fm.size(0, l->text());
    } else if (auto *b = qobject_cast<const QAbstractButton *>(control)) {
        const QStyleOptionButton opt = ButtonOption(b);
        const QStyle::SubElement where =
            qobject_cast<const QCheckBox *>(b)      ? QStyle::SE_CheckBoxContents
            : qobject_cast<const QRadioButton *>(b) ? QStyle::SE_RadioButtonContents
                                                    : QStyle::SE_PushButtonContents;
        room = b->style()->subElementRect(where, &opt, b).size();
        v.text = QtToText(WithoutMnemonics(b->text()));
        need = b->text().isEmpty() ? QSize(0, 0) : fm.size(Qt::TextShowMnemonic, b->text());
    } else if (auto *g = qobject_cast<const QGroupBox *>(control)) {
        // The style measures the title in its own font (bold, for some) and places it with a
        // margin on the left; the same margin is kept on the right.
        const QRect title = GroupTitleRect(g);
        v.text = QtToText(WithoutMnemonics(g->title()));
        need = g->title().isEmpty() ? QSize(0, 0) : title.size();
        room = QSize(g->width() - 2 * std::max(title.left(), 0), g->height());
    }
    // Qt measures text with the leading below its last line, which holds no ink; a line
    // needs its ascent and descent.
    v.textWidth = need.width();
    v.textHeight = need.height() > 0 ? need.height() - std::max(0, fm.leading()) : 0;
    v.lines =
        need.height() > 0
            ? std::max(1, (need.height() + fm.lineSpacing() / 2) / std::max(1, fm.lineSpacing()))
            : 0;
    v.roomWidth = room.width();
    v.roomHeight = room.height();
    return v;
}

DialogView InspectWindow(const QWidget *window) {
    DialogView v;
    v.caption = QtToText(window->windowTitle());
    v.width = window->width();
    v.height = window->height();
    v.captionWidth = CaptionWidthNeeded(window, window->windowTitle());
    return v;
}
