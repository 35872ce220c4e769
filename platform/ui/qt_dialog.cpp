// Dialogs built at run time from templates, and the operations on their controls.
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt_keys.h"
#include "platform/ui/qt_text_fit.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/qt_window_text.h"
#include "platform/ui/templates.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {
class DialogWidget : public QDialog {
  public:
    explicit DialogWidget(QWidget *parent) : QDialog(parent) {}
    Window handle = 0;
    std::map<uint32_t, Window> controls;
    // Every control in template order (ids may repeat: labels without one share id 0).
    std::vector<std::pair<uint32_t, QWidget *>> built;

    // Esc and the close button arrive as Cancel, which the procedure may refuse.
    void reject() override { Deliver(handle, MSG_COMMAND, 2, CMDSRC_PUSHBUTTON); }

    // Wide enough for the caption, also for one a dialog procedure sets later.
    void fitCaption() {
        const int need = CaptionWidthNeeded(this, windowTitle());
        if (width() < need)
            setFixedSize(need, height());
    }

  protected:
    void changeEvent(QEvent *e) override {
        if (e->type() == QEvent::WindowTitleChange)
            fitCaption();
        QDialog::changeEvent(e);
    }
};

// A control as its template places it, in pixels with Qt's top-left origin, and how far it
// moves right and grows so that its text shows in full at the dialog's font.
struct Placed {
    QWidget *widget;
    ControlKind kind;
    QRect rect;
    int shift = 0, grow = 0;
    int delta() const { return shift + grow; } // how far its right edge moves
};

bool LeftOf(const QRect &a, const QRect &b) {
    return a.x() + a.width() <= b.x();
}
bool RowsOverlap(const QRect &a, const QRect &b) {
    return a.y() < b.y() + b.height() && b.y() < a.y() + a.height();
}

// Templates are measured for one font; at another a text can need more than its control
// gives it. Such a control grows to what its text needs; what lies to its right in the same
// rows moves along (and with it the rest of its column, so columns stay aligned), and a group
// box grows around what it holds. Positions only ever move right and sizes only grow, so ids,
// texts and order stay and the template's arrangement is kept. Returns the width the
// dialog then needs, keeping its narrowest right margin.
int FitTexts(std::vector<Placed> &placed, int dialogWidth) {
    for (Placed &p : placed)
        p.grow = std::max(0, TextWidthNeeded(p.widget) - p.rect.width());
    std::vector<std::vector<size_t>> holds(placed.size());
    for (size_t g = 0; g < placed.size(); ++g)
        for (size_t c = 0; c < placed.size(); ++c)
            if (c != g && placed[g].kind == ControlKind::GroupBox &&
                placed[g].rect.contains(placed[c].rect))
                holds[g].push_back(c);
    // Shifts and growths only increase and follow no cycle, so this settles; the bound only
    // guards against a template nobody foresaw.
    for (size_t round = 0; round <= placed.size() + 1; ++round) {
        bool changed = false;
        for (size_t i = 0; i < placed.size(); ++i) {
            int shift = placed[i].shift;
            for (size_t j = 0; j < placed.size(); ++j) {
                if (j == i)
                    continue;
                const QRect &a = placed[j].rect, &b = placed[i].rect;
                if (LeftOf(a, b) && RowsOverlap(a, b))
                    shift = std::max(shift, placed[j].delta());
                if (a.x() == b.x())
                    shift = std::max(shift, placed[j].shift);
            }
            changed |= shift != placed[i].shift;
            placed[i].shift = shift;
        }
        for (size_t g = 0; g < placed.size(); ++g)
            for (size_t c : holds[g]) {
                const int grow = placed[c].delta() - placed[g].shift;
                changed |= grow > placed[g].grow;
                placed[g].grow = std::max(placed[g].grow, grow);
            }
        if (!changed)
            break;
    }
    int margin = dialogWidth, right = 0;
    for (const Placed &p : placed) {
        margin = std::min(margin, std::max(0, dialogWidth - (p.rect.x() + p.rect.width())));
        right = std::max(right, p.rect.x() + p.rect.width() + p.delta());
    }
    return std::max(dialogWidth, right + margin);
}

// Key filter placed in front of a control: its procedure sees key presses first and
// returns non-zero for the ones it consumed.
class ControlKeyFilter : public QObject {
  public:
    bool eventFilter(QObject *obj, QEvent *e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        Window w = HandleOfObject(obj);
        MsgParam mp1, mp2;
        if (!w || !TranslateKey(static_cast<QKeyEvent *>(e), &mp1, &mp2))
            return false;
        return Deliver(w, MSG_KEY, mp1, mp2) != 0;
    }
};

MsgResult ControlBaseProc(Window, Msg, MsgParam, MsgParam) {
    return 0;
}

ControlKeyFilter *KeyFilter() {
    static auto *f = new ControlKeyFilter;
    return f;
}

DialogWidget *DialogOf(Window dlg) {
    return dynamic_cast<DialogWidget *>(WidgetOf(dlg));
}

template <typename T> T *Item(Window dlg, uint32_t id) {
    return qobject_cast<T *>(WidgetOf(DialogItem(dlg, id)));
}

void Notify(Window dlg, uint32_t id, uint32_t code) {
    Deliver(dlg, MSG_CONTROL, MakeControlParam(id, code), 0);
}

QWidget *MakeControl(DialogWidget *d, const ControlTemplate &c, uint32_t helpPanel,
                     QButtonGroup **group) {
    Window dlg = d->handle;
    uint32_t id = c.id;
    QString text = QString::fromLatin1(c.text ? c.text : "");
    text.replace(QLatin1Char('~'), QLatin1Char('&'));
    switch (c.kind) {
    case ControlKind::Static: {
        auto *l = new QLabel(text, d);
        l->setWordWrap(c.style & CS_MULTILINE);
        return l;
    }
    case ControlKind::Entry: {
        auto *e = new QLineEdit(d);
        QObject::connect(e, &QLineEdit::textEdited, d, [dlg, id] { Notify(dlg, id, CN_CHANGED); });
        return e;
    }
    case ControlKind::ComboList:
    case ControlKind::ComboEdit: {
        auto *cb = new QComboBox(d);
        cb->setEditable(c.kind == ControlKind::ComboEdit);
        cb->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(cb, &QComboBox::activated, d, [dlg, id] { Notify(dlg, id, CN_SELECT); });
        return cb;
    }
    case ControlKind::ListBox: {
        auto *lw = new QListWidget(d);
        QObject::connect(lw, &QListWidget::currentRowChanged, d,
                         [dlg, id] { Notify(dlg, id, CN_SELECT); });
        QObject::connect(lw, &QListWidget::itemActivated, d,
                         [dlg, id] { Notify(dlg, id, CN_ENTER); });
        lw->installEventFilter(KeyFilter());
        return lw;
    }
    case ControlKind::CheckBox: {
        auto *b = new QCheckBox(text, d);
        QObject::connect(b, &QCheckBox::clicked, d, [dlg, id] { Notify(dlg, id, CN_CLICKED); });
        return b;
    }
    case ControlKind::Radio: {
        auto *b = new QRadioButton(text, d);
        if ((c.style & CS_GROUPSTART) || !*group)
            *group = new QButtonGroup(d);
        (*group)->addButton(b);
        QObject::connect(b, &QRadioButton::clicked, d, [dlg, id] { Notify(dlg, id, CN_CLICKED); });
        return b;
    }
    case ControlKind::PushButton: {
        auto *b = new QPushButton(text, d);
        b->setAutoDefault(false);
        b->setDefault(c.style & CS_DEFAULT);
        QObject::connect(b, &QPushButton::clicked, d,
                         [dlg, id] { Deliver(dlg, MSG_COMMAND, id, CMDSRC_PUSHBUTTON); });
        return b;
    }
    case ControlKind::HelpButton: {
        auto *b = new QPushButton(text, d);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, d, [helpPanel] { HelpShowPanel(helpPanel); });
        return b;
    }
    case ControlKind::GroupBox: return new QGroupBox(text, d);
    }
    return nullptr;
}

Window BuildDialog(Window owner, uint32_t templateId, WindowProc proc) {
    const DialogTemplate *t = LookUpDialogTemplate(templateId);
    if (!t)
        return 0;
    QWidget *ownerWidget = WidgetOf(owner);
    auto *d = new DialogWidget(ownerWidget ? ownerWidget->window() : nullptr);
    d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Modal to its owner only, so the help window stays usable while a dialog is open.
    if (ownerWidget)
        d->setWindowModality(Qt::WindowModal);
    d->setWindowTitle(QString::fromLatin1(t->caption));
    QFontMetrics fm(d->font());
    // Dialog units: a quarter of the average character width, an eighth of its height.
    double cx = fm.averageCharWidth() / 4.0, cy = fm.height() / 8.0;
    int width = int(t->width * cx), height = int(t->height * cy);
    Window dlg = AddUiWindow(WinKind::Dialog, d, "dialog", proc, owner, owner, templateId);
    d->handle = dlg;
    QButtonGroup *group = nullptr;
    std::vector<Placed> placed;
    for (const ControlTemplate &c : t->controls) {
        QWidget *wgt = MakeControl(d, c, t->helpPanel, &group);
        if (!wgt)
            continue;
        int x = int(c.x * cx), w = int(c.width * cx), h = int(c.height * cy);
        int top = height - int((c.y + c.height) * cy);
        if (qobject_cast<QComboBox *>(wgt)) {
            // The template's height includes the drop-down list; the box keeps its own.
            h = wgt->sizeHint().height();
        }
        placed.push_back(Placed{wgt, c.kind, QRect(x, top, w, h)});
        if (c.kind == ControlKind::GroupBox)
            wgt->lower();
        Window cw = AddUiWindow(WinKind::Control, wgt, "control", ControlBaseProc, dlg, dlg, c.id);
        d->controls[c.id] = cw;
        d->built.emplace_back(c.id, wgt);
    }
    width = FitTexts(placed, width);
    for (Placed &p : placed) {
        // A text line can need a pixel or two more than the template's eight units give it
        // at some fonts: the control grows about its middle, within the dialog.
        const int more = TextHeightNeeded(p.widget) - p.rect.height();
        if (more > 0) {
            const int top =
                std::clamp(p.rect.y() - more / 2, 0, std::max(0, height - p.rect.height() - more));
            p.rect = QRect(p.rect.x(), top, p.rect.width(), p.rect.height() + more);
        }
        p.widget->setGeometry(p.rect.x() + p.shift, p.rect.y(), p.rect.width() + p.grow,
                              p.rect.height());
    }
    d->setFixedSize(width, height);
    d->fitCaption();
    if (t->helpPanel) {
        uint32_t panel = t->helpPanel;
        auto *help = new QShortcut(QKeySequence(Qt::Key_F1), d);
        QObject::connect(help, &QShortcut::activated, [panel] { HelpShowPanel(panel); });
    }
    return dlg;
}

// A dialog's controls are windows of their own; they go with it.
void DestroyDialogControls(Window dlg) {
    DialogWidget *d = DialogOf(dlg);
    if (!d)
        return;
    for (auto &[id, w] : d->controls)
        RemoveWindow(w);
    d->controls.clear();
}

// A dialog procedure passes messages on to DefaultDialogProc; what reaches DefaultProc is
// left alone.
MsgResult NoDefault(Window, Msg, MsgParam, MsgParam) {
    return 0;
}

const WinKindOps kDialogOps{NoDefault, DestroyDialogControls};
[[maybe_unused]] const bool kDialogKind = RegisterWinKind(WinKind::Dialog, &kDialogOps);
} // namespace

MsgResult DefaultDialogProc(Window dlg, Msg msg, MsgParam mp1, MsgParam) {
    if (msg == MSG_COMMAND && (mp1 == 1 || mp1 == 2))
        DismissDialog(dlg, uint32_t(mp1));
    return 0;
}

uint32_t RunDialog(Window owner, uint32_t templateId, WindowProc proc, MsgParam createParam) {
    uint32_t result = 0;
    RunOnUi([&] {
        Window dlg = BuildDialog(owner, templateId, proc);
        if (!dlg)
            return;
        DialogWidget *d = DialogOf(dlg);
        Deliver(dlg, MSG_INITDIALOG, 0, createParam);
        result = uint32_t(d->exec());
        DestroyWindow(dlg);
    });
    return result;
}

Window LoadDialog(Window owner, uint32_t templateId, WindowProc proc, MsgParam createParam) {
    Window dlg = 0;
    RunOnUi([&] {
        dlg = BuildDialog(owner, templateId, proc);
        if (!dlg)
            return;
        // A modeless dialog leaves its owner usable while it is shown.
        DialogOf(dlg)->setWindowModality(Qt::NonModal);
        Deliver(dlg, MSG_INITDIALOG, 0, createParam);
    });
    return dlg;
}

void DismissDialog(Window dlg, uint32_t result) {
    RunOnUi([&] {
        if (DialogWidget *d = DialogOf(dlg))
            d->done(int(result));
    });
}

Window ActiveDialog() {
    Window w = 0;
    RunOnUi([&] {
        if (auto *d = dynamic_cast<DialogWidget *>(QApplication::activeModalWidget()))
            w = d->handle;
    });
    return w;
}

Window DialogItem(Window dlg, uint32_t id) {
    Window w = 0;
    RunOnUi([&] {
        if (DialogWidget *d = DialogOf(dlg)) {
            auto it = d->controls.find(id);
            if (it != d->controls.end())
                w = it->second;
        }
    });
    return w;
}

void SetItemText(Window dlg, uint32_t id, std::string_view text) {
    SetWindowText(DialogItem(dlg, id), text);
}
size_t GetItemText(Window dlg, uint32_t id, char *buf, size_t size) {
    if (size)
        buf[0] = '\0';
    return GetWindowText(DialogItem(dlg, id), buf, size);
}
void SetItemTextLimit(Window dlg, uint32_t id, uint32_t limit) {
    SetTextLimit(DialogItem(dlg, id), limit);
}
void EnableItem(Window dlg, uint32_t id, bool enable) {
    EnableWindow(DialogItem(dlg, id), enable);
}
bool IsItemEnabled(Window dlg, uint32_t id) {
    return IsWindowEnabled(DialogItem(dlg, id));
}

void SetItemCheck(Window dlg, uint32_t id, bool on) {
    RunOnUi([&] {
        if (auto *b = Item<QAbstractButton>(dlg, id)) {
            // A radio button in an exclusive group cannot be unchecked directly.
            QButtonGroup *g = b->group();
            bool exclusive = g && g->exclusive();
            if (!on && exclusive)
                g->setExclusive(false);
            b->setChecked(on);
            if (!on && exclusive)
                g->setExclusive(true);
        }
    });
}

bool ItemChecked(Window dlg, uint32_t id) {
    bool on = false;
    RunOnUi([&] {
        if (auto *b = Item<QAbstractButton>(dlg, id))
            on = b->isChecked();
    });
    return on;
}

void SetItemFocus(Window dlg, uint32_t id) {
    SetFocus(DialogItem(dlg, id));
}

void ListClear(Window dlg, uint32_t id) {
    RunOnUi([&] {
        if (auto *cb = Item<QComboBox>(dlg, id))
            cb->clear();
        else if (auto *lw = Item<QListWidget>(dlg, id))
            lw->clear();
    });
}

int32_t ListAppend(Window dlg, uint32_t id, std::string_view text) {
    int32_t index = -1;
    QString s = TextToQt(text);
    RunOnUi([&] {
        if (auto *cb = Item<QComboBox>(dlg, id)) {
            QString edit = cb->isEditable() ? cb->currentText() : QString();
            int cur = cb->currentIndex();
            cb->addItem(s);
            // Adding to an empty list must not select the new item by itself.
            cb->setCurrentIndex(cur);
            if (cb->isEditable())
                cb->setEditText(cur >= 0 ? cb->itemText(cur) : edit);
            index = cb->count() - 1;
        } else if (auto *lw = Item<QListWidget>(dlg, id)) {
            lw->addItem(s);
            index = lw->count() - 1;
        }
    });
    return index;
}

void ListSelect(Window dlg, uint32_t id, int32_t index) {
    RunOnUi([&] {
        if (auto *cb = Item<QComboBox>(dlg, id)) {
            cb->setCurrentIndex(index);
            if (cb->isEditable() && index < 0)
                cb->setEditText(QString());
        } else if (auto *lw = Item<QListWidget>(dlg, id)) {
            lw->setCurrentRow(index);
        }
    });
}

int32_t ListSelection(Window dlg, uint32_t id) {
    int32_t index = -1;
    RunOnUi([&] {
        if (auto *cb = Item<QComboBox>(dlg, id))
            index = cb->currentIndex();
        else if (auto *lw = Item<QListWidget>(dlg, id))
            index = lw->currentRow();
    });
    return index;
}

int32_t ListCount(Window dlg, uint32_t id) {
    int32_t n = 0;
    RunOnUi([&] {
        if (auto *cb = Item<QComboBox>(dlg, id))
            n = cb->count();
        else if (auto *lw = Item<QListWidget>(dlg, id))
            n = lw->count();
    });
    return n;
}

size_t ListItemText(Window dlg, uint32_t id, int32_t index, char *buf, size_t size) {
    QString s;
    RunOnUi([&] {
        if (auto *cb = Item<QComboBox>(dlg, id))
            s = cb->itemText(index);
        else if (auto *lw = Item<QListWidget>(dlg, id); lw && lw->item(index))
            s = lw->item(index)->text();
    });
    return CopyOut(s, buf, size);
}

void PressItem(Window dlg, uint32_t id) {
    RunOnUi([&] {
        if (auto *b = Item<QAbstractButton>(dlg, id))
            b->click();
    });
}

bool InspectDialog(Window dlg, DialogView *view) {
    bool found = false;
    RunOnUi([&] {
        DialogWidget *d = DialogOf(dlg);
        if (!d)
            return;
        found = true;
        *view = InspectWindow(d);
        for (const auto &[id, wgt] : d->built)
            view->controls.push_back(InspectControl(wgt, id));
    });
    return found;
}
