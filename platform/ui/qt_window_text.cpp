// The text of a window as its widget shows it: a frame's title, an entry's line, a control's label.
#include "platform/ui/qt_window_text.h"

#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstring>

size_t CopyOut(const QString &text, char *buf, size_t size) {
    if (size == 0)
        return 0;
    QByteArray bytes = text.toLatin1();
    size_t n = std::min(size - 1, size_t(bytes.size()));
    std::memcpy(buf, bytes.constData(), n);
    buf[n] = '\0';
    return n;
}

void SetWindowText(Window w, std::string_view text) {
    QString s = QString::fromLatin1(text.data(), qsizetype(text.size()));
    RunOnUi([&] {
        WindowEntry e;
        if (!LookupWindow(w, &e) || !e.obj)
            return;
        QObject *o = e.obj.data();
        if (auto *le = qobject_cast<QLineEdit *>(o))
            le->setText(s);
        else if (auto *cb = qobject_cast<QComboBox *>(o)) {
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
    return CopyOut(s, buf, size);
}

size_t TakeWindowText(Window w, char *buf, size_t size) {
    size_t n = 0;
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
        if (auto *le = qobject_cast<QLineEdit *>(e.obj.data()))
            le->setMaxLength(int(limit));
        else if (auto *cb = qobject_cast<QComboBox *>(e.obj.data()); cb && cb->lineEdit())
            cb->lineEdit()->setMaxLength(int(limit));
    });
}
