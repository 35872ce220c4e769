// Message boxes, alarms and tones, clipboard, and the help window.
#include "platform/ui/desktop.h"
#include "platform/ui/qt_text_fit.h"
#include "platform/ui/qt_ui_thread.h"
#include "platform/ui/qt_window_table.h"
#include "platform/ui/qt_window_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {
std::mutex g_recorderLock;
DesktopRecorder g_recorder;

DesktopRecorder Recorder() {
    std::lock_guard lock(g_recorderLock);
    return g_recorder;
}

// Back and Forward above the help text; they follow the browser's history of the panels
// shown and the links followed.
class HelpWindow : public QWidget {
  public:
    HelpWindow() {
        setWindowTitle(QStringLiteral("Zelvon Help"));
        auto *layout = new QVBoxLayout(this);
        auto *bar = new QHBoxLayout;
        back = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"),
                               this);
        forward = new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward),
                                  QStringLiteral("Forward"), this);
        browser = new QTextBrowser(this);
        for (QPushButton *b : {back, forward}) {
            b->setEnabled(false);
            b->setFocusPolicy(Qt::TabFocus);
            bar->addWidget(b);
        }
        bar->addStretch();
        layout->addLayout(bar);
        layout->addWidget(browser);
        QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
        QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
        QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
        QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
        auto *backKey = new QShortcut(QKeySequence::Back, this);
        QObject::connect(backKey, &QShortcut::activated, browser, &QTextBrowser::backward);
        auto *forwardKey = new QShortcut(QKeySequence::Forward, this);
        QObject::connect(forwardKey, &QShortcut::activated, browser, &QTextBrowser::forward);
        // Esc and Ctrl+W close it, as they close a help or browser window elsewhere.
        for (const QKeySequence &k :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto *closeKey = new QShortcut(k, this);
            QObject::connect(closeKey, &QShortcut::activated, this, &QWidget::close);
        }
    }

    QTextBrowser *browser;
    QPushButton *back, *forward;
    QUrl file;
    bool fresh = true; // no panel shown since the file was loaded
};

HelpWindow *g_help = nullptr;

// The program's frame: its one main window, or else whatever window is active.
QWidget *ProgramFrame() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return QApplication::activeWindow();
}

QMargins Decorations(const QWidget *window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

DesktopRect ToDesktop(const QRect &r) {
    return DesktopRect{r.x(), r.y(), r.width(), r.height()};
}

// About 80 columns by 40 lines of help text, on the program frame's screen. The window
// manager's frame around the help window is taken to be as wide as the one around the
// program's frame, which is already shown.
void PlaceHelp(HelpWindow *h) {
    QWidget *frame = ProgramFrame();
    QScreen *screen = frame ? frame->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QMargins deco = frame ? Decorations(frame) : QMargins();
    const QFontMetrics fm(h->browser->font());
    const int scrollBar = h->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, h);
    const QSize want = QSize(84 * fm.averageCharWidth() + scrollBar,
                             40 * fm.lineSpacing() + h->back->sizeHint().height())
                           .expandedTo(h->minimumSizeHint());
    const DesktopRect outer =
        PlaceHelpWindow(ToDesktop(frame ? frame->frameGeometry() : free), ToDesktop(free),
                        DesktopRect{0, 0, want.width(), want.height()},
                        FrameWidths{deco.left(), deco.top(), deco.right(), deco.bottom()});
    if (h->screen() != screen)
        h->setScreen(screen);
    h->resize(outer.width - deco.left() - deco.right(), outer.height - deco.top() - deco.bottom());
    h->move(outer.x, outer.y); // a top-level window's position is that of its frame
}

// A box wraps a line longer than about half the screen at a blank or a hyphen, which splits
// a device or file name over two lines. A strut in the text's column as wide as its longest
// line keeps every line whole that the box can hold at all (the box never grows beyond a
// limit of the screen's width, like every message box; longer lines still wrap).
void KeepLinesWhole(QMessageBox *box, QGridLayout *grid) {
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const int at = label ? grid->indexOf(label) : -1;
    QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    if (at < 0 || !screen)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    const QFontMetrics fm(label->font());
    int longest = 0;
    for (const QString &line : label->text().split(QLatin1Char('\n')))
        longest = std::max(longest, fm.horizontalAdvance(line));
    const QMargins m = label->contentsMargins();
    const int need =
        longest + m.left() + m.right() + 2 * label->margin() + 2 * fm.averageCharWidth();
    const int screenWidth = screen->availableGeometry().width();
    const int limit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    const int room = limit -
                     2 * (grid->contentsMargins().left() + std::max(0, grid->horizontalSpacing())) -
                     fm.averageCharWidth() * 8; // the icon's column and the box's margins
    grid->addItem(new QSpacerItem(std::min(need, room), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), column, 1, columns);
}

} // namespace

void SetDesktopRecorder(DesktopRecorder r) {
    std::lock_guard lock(g_recorderLock);
    g_recorder = std::move(r);
}

void ShowMessageBox(Window owner, std::string_view caption, std::string_view text, BoxIcon icon) {
    if (auto rec = Recorder(); rec.box) {
        rec.box(caption, text, icon);
        return;
    }
    RunOnUi([&] {
        QWidget *o = WidgetOf(owner);
        QMessageBox::Icon qi = icon == BoxIcon::Warning       ? QMessageBox::Warning
                               : icon == BoxIcon::Information ? QMessageBox::Information
                                                              : QMessageBox::NoIcon;
        const QString title = TextToQt(caption);
        QMessageBox box(qi, title, TextToQt(text), QMessageBox::Cancel, o ? o->window() : nullptr);
        // A box sizes itself to its text; a short text left too little of the title bar for
        // the caption. A strut across the box's grid keeps it wide enough for both.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
            grid->addItem(new QSpacerItem(CaptionWidthNeeded(&box, title), 0, QSizePolicy::Fixed,
                                          QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
            KeepLinesWhole(&box, grid);
        }
        box.exec();
    });
}

bool ActiveMessageBox(MessageBoxView *view) {
    bool found = false;
    RunOnUi([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        found = true;
        view->caption = QtToText(box->windowTitle());
        view->text = QtToText(box->text());
        view->icon = box->icon() == QMessageBox::Warning       ? BoxIcon::Warning
                     : box->icon() == QMessageBox::Information ? BoxIcon::Information
                                                               : BoxIcon::None;
        view->buttons.clear();
        for (QAbstractButton *b : box->buttons())
            view->buttons.push_back(QtToText(b->text().remove(QLatin1Char('&'))));
        view->owner = HandleOfObject(box->parentWidget());
    });
    return found;
}

bool InspectActiveMessageBox(DialogView *view) {
    bool found = false;
    RunOnUi([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        found = true;
        *view = InspectWindow(box);
        for (QLabel *l : box->findChildren<QLabel *>())
            if (!l->text().isEmpty() && l->isVisible())
                view->controls.push_back(InspectControl(l, 0));
        for (QAbstractButton *b : box->buttons())
            view->controls.push_back(InspectControl(b, 0));
    });
    return found;
}

void CloseActiveMessageBox() {
    RunOnUi([] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
    });
}

void AcceptActiveMessageBox() {
    RunOnUi([] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (QAbstractButton *ok = box ? box->button(QMessageBox::Ok) : nullptr)
            ok->click();
    });
}

bool AskOkCancel(Window owner, std::string_view caption, std::string_view text) {
    if (auto rec = Recorder(); rec.ask)
        return rec.ask(caption, text);
    bool ok = false;
    RunOnUi([&] {
        QWidget *o = WidgetOf(owner);
        const QString title = QString::fromLatin1(caption.data(), qsizetype(caption.size()));
        QMessageBox box(QMessageBox::Question, title,
                        QString::fromLatin1(text.data(), qsizetype(text.size())),
                        QMessageBox::Ok | QMessageBox::Cancel, o ? o->window() : nullptr);
        box.setDefaultButton(QMessageBox::Ok);
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
            grid->addItem(new QSpacerItem(CaptionWidthNeeded(&box, title), 0, QSizePolicy::Fixed,
                                          QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
            KeepLinesWhole(&box, grid);
        }
        ok = box.exec() == QMessageBox::Ok;
    });
    return ok;
}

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

static QClipboard::Mode ClipboardMode(ClipboardKind kind) {
    return kind == ClipboardKind::Selection ? QClipboard::Selection : QClipboard::Clipboard;
}

bool SetClipboardText(std::string_view text, UiEncoding encoding, ClipboardKind kind) {
    const QString s = TextToQt(text, encoding);
    bool ok = false;
    RunOnUi([&] {
        QClipboard *c = QGuiApplication::clipboard();
        if (!c || (kind == ClipboardKind::Selection && !c->supportsSelection()))
            return;
        c->setText(s, ClipboardMode(kind));
        ok = true;
    });
    return ok;
}

std::string ClipboardText(UiEncoding encoding, ClipboardKind kind) {
    QString s;
    RunOnUi([&] {
        QClipboard *c = QGuiApplication::clipboard();
        if (c && (kind == ClipboardKind::Clipboard || c->supportsSelection()))
            s = c->text(ClipboardMode(kind));
    });
    return QtToText(s, encoding);
}

bool HelpLoad(const std::string &path) {
    bool ok = false;
    RunOnUi([&] {
        if (!QFileInfo(QString::fromStdString(path)).isReadable())
            return;
        if (!g_help)
            g_help = new HelpWindow;
        g_help->file = QUrl::fromLocalFile(QString::fromStdString(path));
        g_help->browser->setSource(g_help->file);
        g_help->fresh = true;
        ok = true;
    });
    return ok;
}

bool HelpShowPanel(uint32_t panel) {
    bool ok = false;
    RunOnUi([&] {
        if (!g_help)
            return;
        if (!g_help->isVisible()) {
            PlaceHelp(g_help);
            g_help->show();
        }
        // Each panel asked for is a step of the history Back and Forward walk.
        const QString anchor = QStringLiteral("panel-%1").arg(panel);
        QUrl target = g_help->file;
        target.setFragment(anchor);
        if (g_help->browser->source() != target)
            g_help->browser->setSource(target);
        else
            g_help->browser->scrollToAnchor(anchor);
        // The history starts at the first panel asked for, not at the top of the file.
        if (std::exchange(g_help->fresh, false))
            g_help->browser->clearHistory();
        g_help->raise();
        g_help->activateWindow();
        ok = true;
    });
    return ok;
}

bool InspectHelpWindow(HelpWindowView *view) {
    bool found = false;
    RunOnUi([&] {
        if (!g_help)
            return;
        found = true;
        view->visible = g_help->isVisible();
        view->window = ToDesktop(g_help->frameGeometry());
        if (QScreen *s = g_help->screen())
            view->screen = ToDesktop(s->availableGeometry());
        QWidget *frame = ProgramFrame();
        if (QScreen *s = frame ? frame->screen() : QGuiApplication::primaryScreen())
            view->frameScreen = ToDesktop(s->availableGeometry());
        view->backEnabled = g_help->back->isEnabled();
        view->forwardEnabled = g_help->forward->isEnabled();
        view->anchor = g_help->browser->source().fragment().toStdString();
    });
    return found;
}

void HelpBack() {
    RunOnUi([] {
        if (g_help)
            g_help->back->click();
    });
}

void HelpForward() {
    RunOnUi([] {
        if (g_help)
            g_help->forward->click();
    });
}

void HelpCloseWindow() {
    RunOnUi([] {
        if (g_help)
            g_help->close();
    });
}

std::string EnvironmentValue(const char *name) {
    const char *v = std::getenv(name);
    return v ? v : "";
}

bool FileExists(const std::string &path) {
    QFileInfo fi(QString::fromStdString(path));
    return fi.exists() && fi.isFile();
}

// The folder the running program's file lies in, links resolved; empty when unknown.
static QString program_dir() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

std::string InstalledDataDir() {
#if defined(ZELVON_DATA_DIR) && defined(ZELVON_DATA_DIR_FROM_BIN)
    // A copy installed under another prefix than the one it was built for (cmake --install
    // --prefix, a package unpacked into a scratch root) finds its data folder where the
    // install laid it beside the program; the build tree has none there.
    if (const QString dir = program_dir(); !dir.isEmpty() && BuildTreeDataDir().empty()) {
        const QString beside =
            QFileInfo(dir + QStringLiteral("/" ZELVON_DATA_DIR_FROM_BIN)).canonicalFilePath();
        if (!beside.isEmpty() && QFileInfo(beside).isDir())
            return beside.toStdString();
    }
    return ZELVON_DATA_DIR;
#elif defined(ZELVON_DATA_DIR)
    return ZELVON_DATA_DIR;
#else
    return "/usr/local/share/zelvon";
#endif
}

std::string BuildTreeDataDir() {
#if defined(ZELVON_BUILD_DIR) && defined(ZELVON_SOURCE_RESOURCES)
    const QString build = QFileInfo(QStringLiteral(ZELVON_BUILD_DIR)).canonicalFilePath();
    const QString program = program_dir();
    if (build.isEmpty() || !(program == build || program.startsWith(build + QLatin1Char('/'))))
        return "";
    return ZELVON_SOURCE_RESOURCES;
#else
    return "";
#endif
}
