// The text of a window as its widget shows it: a frame's title, an entry's line, a control's label.
#include "platform/ui/qt_window_text.h"

#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Turns the program's bytes into Qt strings and back, and moves them in and out of widgets. The
// encoding is asked of the installed source at each use, and is Latin-1 while there is none.
// SetWindowText and GetWindowText find the widget's text by testing its Qt type, converting
// through TextToQt and CopyOut. LimitText sets a character limit and hangs a ByteLimit on the
// field, which counts bytes when the encoding is UTF-8.
std::atomic<UiEncoding (*)()> g_encodingSource{nullptr};

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at p (n bytes left), 0 when none begins there:
// no overlong forms, no surrogates, nothing beyond U+10FFFF. The program's own decoder is
// out of this layer's reach; this one reads the same.
size_t sequence_length(const unsigned char *p, size_t n, char32_t *cp) {
    // Needs at least one byte at p; `*cp` counts only when the result is not 0.
    const unsigned char c = p[0];
    size_t len = 0;
    // The second byte's range is narrowed for some lead bytes: E0 80 would be overlong, ED A0 a
    // surrogate, and F4 90 beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        *cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        *cp = c & 0x0F;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        *cp = c & 0x07;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    }
    // The length is tested before p[1], so a lead byte at the very end of the text reads nothing
    // past it.
    if (len == 0 || len > n || p[1] < low || p[1] > high)
        return 0;
    // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    for (size_t k = 1; k < len; ++k) {
        if (!continuation(p[k]))
            return 0;
        *cp = (*cp << 6) | (p[k] & 0x3F);
    }
    return len;
}

QString shown_utf8(std::string_view text) {
    const auto *p = static_cast<const unsigned char *>(static_cast<const void *>(text.data()));
    const size_t n = text.size();
    // Plain ASCII is the same in both encodings and is converted in one go.
    if (std::none_of(p, p + n, [](unsigned char c) { return c >= 0x80; }))
        return QString::fromLatin1(text.data(), qsizetype(n));
    QString out;
    out.reserve(qsizetype(n));
    for (size_t i = 0; i < n;) {
        char32_t cp = 0;
        const size_t len = p[i] < 0x80 ? 0 : sequence_length(p + i, n - i, &cp);
        if (len == 0) {
            out.append(QChar(char16_t(p[i]))); // ASCII, or a byte as its Latin-1 character
            // Only one byte is passed over, so a good character right after a broken lead byte is
            // still found: in E2 41 the 41 stays an "A".
            ++i;
            continue;
        }
        // QString holds UTF-16, where such a character takes two units: U+1F600 becomes D83D DE00.
        if (cp > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += len;
    }
    return out;
}

int utf8_length(const QString &text) {
    return int(text.toUtf8().size());
}

// In UTF-8 a full field cuts what was just typed or pasted (the characters before the
// cursor) until the text fits; in Latin-1 the field's length limit alone does it.
class ByteLimit : public QValidator {
  public:
    ByteLimit(int limit, QObject *parent) : QValidator(parent), limit_(limit) {}
    void setLimit(int limit) { limit_ = limit; }
    State validate(QString &input, int &pos) const override {
        // Asked at each edit, so a change of encoding needs no new validator.
        if (CurrentUiEncoding() != UiEncoding::Utf8)
            return Acceptable;
        int bytes = utf8_length(input);
        // With a limit of 4, typing "é" after "abc" makes 5 bytes; the "é" before the cursor goes,
        // and 3 remain.
        while (bytes > limit_ && pos > 0) {
            int n = 1;
            // A surrogate pair goes as a whole, since half of one is no character and would spoil
            // the byte count.
            if (pos >= 2 && input[pos - 1].isLowSurrogate() && input[pos - 2].isHighSurrogate())
                n = 2;
            bytes -= utf8_length(input.mid(pos - n, n));
            input.remove(pos - n, n);
            pos -= n;
        }
        // With nothing left before the cursor the rest may still be too long; Invalid then makes
        // the field refuse the edit.
        return bytes > limit_ ? Invalid : Acceptable;
    }

  private:
    int limit_;
};

} // namespace

void SetUiEncodingSource(UiEncoding (*source)()) {
    g_encodingSource.store(source);
}

UiEncoding CurrentUiEncoding() {
    UiEncoding (*source)() = g_encodingSource.load();
    return source ? source() : UiEncoding::Latin1;
}

QString TextToQt(std::string_view text, UiEncoding encoding) {
    if (encoding == UiEncoding::Utf8)
        return shown_utf8(text);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString TextToQt(std::string_view text) {
    return TextToQt(text, CurrentUiEncoding());
}

std::string QtToText(const QString &text, UiEncoding encoding) {
    const QByteArray bytes = encoding == UiEncoding::Utf8 ? text.toUtf8() : text.toLatin1();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string QtToText(const QString &text) {
    return QtToText(text, CurrentUiEncoding());
}

size_t CopyOut(const QString &text, char *buf, size_t size) {
    // There is no room even for the terminating zero, so buf is left untouched.
    if (size == 0)
        return 0;
    const std::string bytes = QtToText(text);
    // bytes[n] is the first byte left out; if it continues a character, the cut falls inside that
    // one and moves back. With "aé" (61 C3 A9) and size 3, n goes from 2 to 1 and only "a" is
    // copied.
    size_t n = std::min(size - 1, bytes.size());
    // Only UTF-8 has continuation bytes, and it never begins a character with one.
    if (CurrentUiEncoding() == UiEncoding::Utf8)
        while (n > 0 && n < bytes.size() && continuation(static_cast<unsigned char>(bytes[n])))
            --n;
    std::memcpy(buf, bytes.data(), n);
    buf[n] = '\0';
    return n;
}

void LimitText(QLineEdit *edit, int limit) {
    // Counts UTF-16 units, which in Latin-1 are the same as bytes.
    edit->setMaxLength(limit);
    for (QValidator *v : edit->findChildren<QValidator *>(Qt::FindDirectChildrenOnly)) {
        // A limit set earlier is changed in place instead of adding another validator. ByteLimit
        // has no Q_OBJECT, so qobject_cast could not tell it from other validators.
        if (auto *bytes = dynamic_cast<ByteLimit *>(v)) {
            bytes->setLimit(limit);
            return;
        }
    }
    edit->setValidator(new ByteLimit(limit, edit));
}

void SetWindowText(Window w, std::string_view text) {
    QString s = TextToQt(text);
    RunOnUi([&] {
        WindowEntry e;
        if (!LookupWindow(w, &e) || !e.obj)
            return;
        // The order of the tests matters: QWidget is the base of the others and must come last. A
        // widget of no listed type stands for the title of its top-level window.
        QObject *o = e.obj.data();
        if (auto *le = qobject_cast<QLineEdit *>(o))
            le->setText(s);
        else if (auto *cb = qobject_cast<QComboBox *>(o)) {
            // A fixed list can show only its own items; for a text not among them findText gives
            // -1, which clears the choice.
            if (cb->isEditable())
                cb->setEditText(s);
            else
                cb->setCurrentIndex(cb->findText(s));
        } else if (auto *lb = qobject_cast<QLabel *>(o))
            lb->setText(s);
        else if (auto *bt = qobject_cast<QAbstractButton *>(o))
            bt->setText(s);
        else if (auto *gb = qobject_cast<QGroupBox *>(o))
            gb->setTitle(s);
        else if (auto *wgt = qobject_cast<QWidget *>(o))
            wgt->window()->setWindowTitle(s);
    });
}

size_t GetWindowText(Window w, char *buf, size_t size) {
    QString s;
    RunOnUi([&] {
        WindowEntry e;
        if (!LookupWindow(w, &e) || !e.obj)
            return;
        QObject *o = e.obj.data();
        if (auto *le = qobject_cast<QLineEdit *>(o))
            s = le->text();
        else if (auto *cb = qobject_cast<QComboBox *>(o))
            s = cb->currentText();
        else if (auto *lb = qobject_cast<QLabel *>(o))
            s = lb->text();
        else if (auto *bt = qobject_cast<QAbstractButton *>(o))
            s = bt->text();
        else if (auto *gb = qobject_cast<QGroupBox *>(o))
            s = gb->title();
        else if (auto *wgt = qobject_cast<QWidget *>(o))
            s = wgt->window()->windowTitle();
    });
    // A window that is gone leaves `s` empty, so a buffer with room still gets its terminating
    // zero.
    return CopyOut(s, buf, size);
}

size_t TakeWindowText(Window w, char *buf, size_t size) {
    size_t n = 0;
    // Reading and clearing share one run on the user-interface thread, so no typing comes between
    // them. What did not fit in buf is cleared as well.
    RunOnUi([&] {
        n = GetWindowText(w, buf, size);
        SetWindowText(w, "");
    });
    return n;
}

void SetTextLimit(Window w, uint32_t limit) {
    RunOnUi([&] {
        WindowEntry e;
        if (!LookupWindow(w, &e) || !e.obj)
            return;
        // A combo box that is not editable has no line edit, and the limit is ignored.
        if (auto *le = qobject_cast<QLineEdit *>(e.obj.data()))
            LimitText(le, int(limit));
        else if (auto *cb = qobject_cast<QComboBox *>(e.obj.data()); cb && cb->lineEdit())
            LimitText(cb->lineEdit(), int(limit));
    });
}
