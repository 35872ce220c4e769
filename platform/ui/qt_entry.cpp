// The single-line entry field: keys go through the window's procedure chain first; its own
// procedure keeps the editing keys and hands the rest to its owner.
#include "platform/ui/keys.h"
#include "platform/ui/qt_fonts.h"
#include "platform/ui/qt_keys.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/qt_window_text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {
class EntryEdit : public QLineEdit {
  public:
    explicit EntryEdit(QWidget *parent) : QLineEdit(parent) {}
    Window handle = 0;
    void baseKey(QKeyEvent *e) { QLineEdit::keyPressEvent(e); }

  protected:
    // Tab would otherwise move the focus before the procedures see it.
    bool event(QEvent *e) override {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                keyPressEvent(k);
                return true;
            }
        }
        // Accelerators are looked at before the focus window gets a key, so the frame's
        // shortcuts (Ctrl+Insert is Copy) win over the line edit's own; any other key still
        // reaches the procedures as a key press.
        if (e->type() == QEvent::ShortcutOverride) {
            e->ignore();
            return false;
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent *e) override { route(e); }
    void keyReleaseEvent(QKeyEvent *e) override { route(e); }
    // The middle button's paste goes through the procedures, which may ask before a text of
    // several lines becomes commands; the line edit's own would paste it as one line.
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() != Qt::MiddleButton) {
            QLineEdit::mousePressEvent(e);
            return;
        }
        e->accept();
        Deliver(handle, MSG_BUTTON3DOWN, FromInt(intptr_t(e->position().x())),
                FromInt(intptr_t(height() - 1 - int(e->position().y()))));
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::MiddleButton)
            e->accept();
        else
            QLineEdit::mouseReleaseEvent(e);
    }

  private:
    void route(QKeyEvent *e) {
        MsgParam mp1, mp2;
        if (!TranslateKey(e, &mp1, &mp2)) {
            if (e->type() == QEvent::KeyPress)
                QLineEdit::keyPressEvent(e);
            return;
        }
        Deliver(handle, MSG_KEY, mp1, mp2);
    }
};

Qt::Key QtKeyOf(uint32_t vk) {
    switch (vk) {
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_BACKSPACE: return Qt::Key_Backspace;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    default: return Qt::Key_unknown;
    }
}

// The keys the entry field keeps for editing; everything else goes to the owner.
bool IsEditingKey(uint32_t flags, uint32_t vk, uint32_t ch) {
    bool ctrl = flags & KF_CTRL, alt = flags & KF_ALT;
    if (alt)
        return false;
    if (vk == VK_SPACE)
        return !ctrl;
    if (vk != VK_NONE)
        return QtKeyOf(vk) != Qt::Key_unknown;
    if (ctrl) {
        if (ch >= 0x80)
            return false; // no letter of the editing keys, whatever its low bits
        char c = char(ch | 0x20);
        return c == 'v' || c == 'x' || c == 'z' || c == 'y'; // paste, cut, undo, redo
    }
    return ch >= 0x20;
}

// The entry field's own procedure, at the end of its chain and its default handling: it keeps
// the editing keys and hands the rest to its owner.
MsgResult EntryBaseProc(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg != MSG_KEY)
        return 0;
    auto *edit = dynamic_cast<EntryEdit *>(WidgetOf(w));
    if (!edit)
        return 0;
    uint32_t flags = uint32_t(mp1), vk = KeyVk(mp2), ch = KeyChar(mp2);
    if (!IsEditingKey(flags, vk, ch)) {
        if (Window owner = WindowOwner(w))
            return SendMsg(owner, MSG_KEY, mp1, mp2);
        return 0;
    }
    if (flags & KF_KEYUP)
        return 1;
    Qt::KeyboardModifiers mods;
    if (flags & KF_CTRL)
        mods |= Qt::ControlModifier;
    if (flags & KF_SHIFT)
        mods |= Qt::ShiftModifier;
    if (vk != VK_NONE && vk != VK_SPACE) {
        QKeyEvent ev(QEvent::KeyPress, QtKeyOf(vk), mods);
        edit->baseKey(&ev);
    } else if (flags & KF_CTRL) {
        QKeyEvent ev(QEvent::KeyPress, Qt::Key_A + int((ch | 0x20) - 'a'), mods);
        edit->baseKey(&ev);
    } else {
        const char32_t cp = ch;
        edit->insert(QString::fromUcs4(&cp, 1));
    }
    return 1;
}

const WinKindOps kEntryOps{EntryBaseProc, nullptr};
[[maybe_unused]] const bool kEntryKind = RegisterWinKind(WinKind::Entry, &kEntryOps);
} // namespace

Window CreateEntryField(Window parent, uint32_t id, uint32_t textLimit) {
    Window w = 0;
    RunOnUi([&] {
        QWidget *pw = WidgetOf(parent);
        if (!pw)
            return;
        auto *edit = new EntryEdit(pw);
        LimitText(edit, int(textLimit));
        edit->setFocusPolicy(Qt::StrongFocus);
        w = AddUiWindow(WinKind::Entry, edit, "entryfield", EntryBaseProc, parent, parent, id);
        edit->handle = w;
        edit->show();
    });
    return w;
}

int32_t EntryFieldTextHeight(Window entry) {
    int32_t h = 0;
    RunOnUi([&] {
        if (QWidget *wgt = WidgetOf(entry))
            h = QFontMetrics(wgt->font()).height();
    });
    return h;
}

void SetEntryFieldFont(Window entry, uint32_t fontMatch) {
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(entry);
        if (const QFont *f = FontForMatch(fontMatch); wgt && f)
            wgt->setFont(*f);
    });
}

uint32_t EntryFieldFont(Window entry) {
    uint32_t match = 0;
    RunOnUi([&] {
        QWidget *wgt = WidgetOf(entry);
        for (uint32_t m = 1; wgt && !match && FontForMatch(m); ++m)
            if (*FontForMatch(m) == wgt->font())
                match = m;
    });
    return match;
}

void InsertEntryFieldText(Window entry, std::string_view text) {
    const QString s = TextToQt(text); // in the encoding the program's texts are read in
    RunOnUi([&] {
        if (auto *edit = qobject_cast<QLineEdit *>(WidgetOf(entry)))
            edit->insert(s);
    });
}
