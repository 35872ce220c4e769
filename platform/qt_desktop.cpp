// Message boxes, alarms and tones, clipboard, and the help window.
#include "platform/desktop.h"
#include "platform/qt_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_recorderLock;
DesktopRecorder g_recorder;

// Hands out a copy, so a handler runs with the lock released and may itself call
// SetDesktopRecorder without deadlocking.
DesktopRecorder Recorder() {
    std::lock_guard lock(g_recorderLock);
    return g_recorder;
}

// Touched only inside RunOnUi calls, which is why it has no lock; stays null until the first
// successful HelpLoad.
QTextBrowser *g_help = nullptr;
} // namespace

void SetDesktopRecorder(DesktopRecorder r) {
    std::lock_guard lock(g_recorderLock);
    g_recorder = std::move(r);
}

// A recorder with a box handler replaces the dialog entirely, and the call then returns without
// waiting for a user.
void ShowMessageBox(Window owner, std::string_view caption, std::string_view text, BoxIcon icon) {
    if (auto rec = Recorder(); rec.box) {
        rec.box(caption, text, icon);
        return;
    }
    // The lambda captures locals and parameters by reference, so RunOnUi must have finished it
    // before returning.
    RunOnUi([&] {
        QWidget *o = WidgetOf(owner);
        QMessageBox::Icon qi = icon == BoxIcon::Warning       ? QMessageBox::Warning
                               : icon == BoxIcon::Information ? QMessageBox::Information
                                                              : QMessageBox::NoIcon;
        QMessageBox box(qi, QString::fromLatin1(caption.data(), qsizetype(caption.size())),
                        QString::fromLatin1(text.data(), qsizetype(text.size())),
                        QMessageBox::Cancel, o ? o->window() : nullptr);
        // Blocks in a nested event loop until the box closes; meanwhile ActiveMessageBox and
        // CloseActiveMessageBox can find it as the active modal widget.
        box.exec();
    });
}

// Leaves *view untouched and returns false when no modal widget is active or the active one is not
// a message box.
bool ActiveMessageBox(MessageBoxView *view) {
    bool found = false;
    RunOnUi([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        found = true;
        view->caption = box->windowTitle().toLatin1().toStdString();
        view->text = box->text().toLatin1().toStdString();
        view->icon = box->icon() == QMessageBox::Warning       ? BoxIcon::Warning
                     : box->icon() == QMessageBox::Information ? BoxIcon::Information
                                                               : BoxIcon::None;
        view->buttons.clear();
        // Qt marks a button's shortcut letter with '&', so "&Cancel" is reported as "Cancel".
        for (QAbstractButton *b : box->buttons())
            view->buttons.push_back(b->text().remove(QLatin1Char('&')).toLatin1().toStdString());
        // ShowMessageBox parents the box to the owner's top-level window, so for a child widget
        // this is that window's handle, not the child's.
        view->owner = HandleOfObject(box->parentWidget());
    });
    return found;
}

void CloseActiveMessageBox() {
    RunOnUi([] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
}

// The kind of alarm reaches only a recorder; the desktop bell is the same for each.
void SoundAlarm(Alarm a) {
    if (auto rec = Recorder(); rec.alarm) {
        rec.alarm(a);
        return;
    }
    RunOnUi([] { QApplication::beep(); });
}

void SoundTone(uint32_t frequencyHz, uint32_t durationMs) {
    if (auto rec = Recorder(); rec.tone) {
        rec.tone(frequencyHz, durationMs);
        return;
    }
    // The desktop offers no tone generator; the bell stands for each tone.
    RunOnUi([] { QApplication::beep(); });
}

bool SetClipboardText(std::string_view text) {
    bool ok = false;
    RunOnUi([&] {
        if (QClipboard *c = QGuiApplication::clipboard()) {
            c->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
            ok = true;
        }
    });
    return ok;
}

std::string ClipboardText() {
    std::string s;
    RunOnUi([&] {
        if (QClipboard *c = QGuiApplication::clipboard())
            s = c->text().toLatin1().toStdString();
    });
    return s;
}

// Readability is checked first, so a bad path keeps the existing window and its page. A new window
// stays hidden until HelpShowPanel.
bool HelpLoad(const std::string &path) {
    bool ok = false;
    RunOnUi([&] {
        if (!QFileInfo(QString::fromStdString(path)).isReadable())
            return;
        if (!g_help) {
            g_help = new QTextBrowser;
            g_help->setWindowTitle(QStringLiteral("Zelvon Help"));
            g_help->resize(640, 560);
        }
        g_help->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        ok = true;
    });
    return ok;
}

// Needs an earlier successful HelpLoad, otherwise returns false. Panel 12 scrolls to the anchor
// "panel-12"; the result does not tell whether the page has it.
bool HelpShowPanel(uint32_t panel) {
    bool ok = false;
    RunOnUi([&] {
        if (!g_help)
            return;
        g_help->scrollToAnchor(QStringLiteral("panel-%1").arg(panel));
        g_help->show();
        g_help->raise();
        g_help->activateWindow();
        ok = true;
    });
    return ok;
}

// An unset variable and one set to nothing both give an empty string.
std::string EnvironmentValue(const char *name) {
    const char *v = std::getenv(name);
    return v ? v : "";
}

// Directories do not count; a symbolic link counts when it leads to a file.
bool FileExists(const std::string &path) {
    QFileInfo fi(QString::fromStdString(path));
    return fi.exists() && fi.isFile();
}

std::string InstalledDataDir() {
#ifdef ZELVON_DATA_DIR
    return ZELVON_DATA_DIR;
#else
    return "/usr/local/share/zelvon";
#endif
}

std::string BuildTreeDataDir() {
#if defined(ZELVON_BUILD_DIR) && defined(ZELVON_SOURCE_RESOURCES)
    // Canonical paths resolve symbolic links, so both sides compare alike; a directory that no
    // longer exists gives an empty string.
    const QString build = QFileInfo(QStringLiteral(ZELVON_BUILD_DIR)).canonicalFilePath();
    const QString program = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    // The added slash keeps siblings out: with build /a/build, a program in /a/build/bin matches
    // but one in /a/build2 does not.
    if (build.isEmpty() || !(program == build || program.startsWith(build + QLatin1Char('/'))))
        return "";
    return ZELVON_SOURCE_RESOURCES;
#else
    return "";
#endif
}
