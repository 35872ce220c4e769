// The application object, shutdown signals through a self-pipe, and event pumping.
#include "platform/ui/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_argc = 1;
char g_arg0[] = "zelvon";
char *g_argv[] = {g_arg0, nullptr};
int g_signalPipe[2] = {-1, -1};
std::atomic<bool> g_shutdownSignalled{false};

// Caught rather than ignored: a caught signal reverts to its default in the programs the
// engine starts (the make command), an ignored one would be inherited.
void OnBrokenPipe(int) {}

void OnSignal(int) {
    char c = 1;
    ssize_t r = ::write(g_signalPipe[1], &c, 1);
    (void)r;
}
} // namespace

bool PlatformInitialize(int, char **) {
    struct sigaction pipe {};
    pipe.sa_handler = OnBrokenPipe;
    sigemptyset(&pipe.sa_mask);
    pipe.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &pipe, nullptr);
    if (QCoreApplication::instance())
        return true;
    // The program reads no command-line arguments, so Qt is given none either.
    new QApplication(g_argc, g_argv);
    QApplication::setApplicationName(QStringLiteral("Zelvon"));
#ifdef ZELVON_APP_ID
    // The installed desktop entry's name: a desktop shows its icon and name for our windows.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVON_APP_ID));
#endif
    return true;
}

DefaultFont SetDefaultFont(const DefaultFont &font) {
    QFont f = QApplication::font();
    DefaultFont before{f.family().toStdString(), f.pointSize()};
    if (!font.family.empty())
        f.setFamily(QString::fromStdString(font.family));
    if (font.points > 0)
        f.setPointSize(font.points);
    QApplication::setFont(f);
    return before;
}

void InstallShutdownSignals() {
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        // Served by whichever loop runs: a nested one (a modal alert) ends with it, and the
        // main loop, which Qt would start afresh, then does not start at all.
        g_shutdownSignalled = true;
        QCoreApplication::exit(0);
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &sa, nullptr);
}

bool ShutdownSignalled() {
    return g_shutdownSignalled.load();
}

void ProcessEvents(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        if (ms > 0 && t.elapsed() < ms)
            ::usleep(1000);
    } while (t.elapsed() < ms);
}

bool ProcessEventsUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        ::usleep(500);
    }
    return true;
}

void ExitProcessNow(int code) {
    // Only streams nobody is using are flushed: fflush(nullptr) would wait for the lock of
    // every stream, and a writer blocked in one (a log FIFO nobody reads) never lets go.
    for (FILE *f : {stdout, stderr})
        if (::ftrylockfile(f) == 0) {
            ::fflush_unlocked(f);
            ::funlockfile(f);
        }
    ::_exit(code);
}
