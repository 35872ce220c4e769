// Echo latency benchmark: from a key press to the echo painted on the screen, for Zelvon in
// direct mode and on the Enter path and for xterm running cat, interleaved in one run.
//
//   latency_bench [--runs N] [--keys N] [--build DIR] [--no-xterm]
//
// A small X client: XTest presses the key, the Damage extension reports the paint, the clock
// is the monotonic one. Zelvon's debugger is the far end of a pseudo-terminal that echoes
// every byte it gets (a carriage return as CR LF); xterm runs cat on its own pseudo-terminal,
// whose line discipline echoes. Without DISPLAY the benchmark starts a private Xvfb.
//
// Figures are distributions and ratios against xterm in the same run, never a pass or a fail.
#include "bench/bench_options.h"
#include "bench/stats.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int runs = 5;
    int keys = 200;
    std::string build = ZELVON_BUILD_DIR;
    bool xterm = true;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

[[noreturn]] void Die(const std::string &why) {
    std::fprintf(stderr, "latency_bench: %s\n", why.c_str());
    std::exit(1);
}

// A child process, ended with SIGTERM (then SIGKILL) when the benchmark is done with it.
struct Child {
    pid_t pid = -1;
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() { stop(); }
    void start(const std::vector<std::string> &argv, const std::string &dir = "",
               const std::vector<std::string> &env = {}, int keepFd = -1) {
        pid = ::fork();
        if (pid < 0)
            Die("fork failed");
        if (pid == 0) {
            if (!dir.empty() && ::chdir(dir.c_str()) != 0)
                ::_exit(127);
            for (const std::string &e : env)
                ::putenv(const_cast<char *>(e.c_str()));
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            if (!std::getenv("LATENCY_BENCH_VERBOSE"))
                ::dup2(null, 2);
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keepFd)
                    ::close(fd);
            std::vector<char *> args;
            for (const std::string &a : argv)
                args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
    }
    void stop() {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// A private X server for a run without DISPLAY.
std::string StartXvfb(Child &server) {
    int fds[2];
    if (::pipe(fds) != 0)
        Die("pipe failed");
    server.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", "-noreset"},
                 "", {}, fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty())
        Die("Xvfb did not start (is the xvfb package installed?)");
    return ":" + number;
}

// The far end of Zelvon's line: echoes what it reads, a carriage return as CR LF, as a
// debugger echoes what is typed.
struct EchoPeer {
    int master = -1;
    std::string slave;
    std::atomic<bool> running{true};
    std::atomic<int64_t> lastReadNs{0}; // when the latest bytes from Zelvon arrived
    std::thread thread;

    void open() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            Die("no pseudo-terminal");
        slave = ::ptsname(master);
        thread = std::thread([this] { serve(); });
    }
    void serve() {
        char buf[256];
        while (running) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                lastReadNs = Clock::now().time_since_epoch().count();
            if (n <= 0) {
                // EIO until the other end is open: wait for it.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            std::string out;
            for (ssize_t i = 0; i < n; ++i) {
                out += buf[i];
                if (buf[i] == '\r')
                    out += '\n';
            }
            write(out);
        }
    }
    void write(const std::string &s) {
        for (size_t at = 0; at < s.size();) {
            ssize_t put = ::write(master, s.data() + at, s.size() - at);
            if (put <= 0)
                return;
            at += size_t(put);
        }
    }
    ~EchoPeer() {
        running = false;
        if (thread.joinable())
            thread.join();
        if (master >= 0)
            ::close(master);
    }
};

class X {
  public:
    explicit X(const std::string &display) {
        dpy_ = XOpenDisplay(display.c_str());
        if (!dpy_)
            Die("cannot open display " + display);
        int major = 0, minor = 0, error = 0;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error))
            Die("the X server has no Damage extension");
        if (!XTestQueryExtension(dpy_, &error, &error, &major, &minor))
            Die("the X server has no XTest extension");
        pid_ = XInternAtom(dpy_, "_NET_WM_PID", False);
    }
    ~X() { XCloseDisplay(dpy_); }
    Display *dpy() const { return dpy_; }

    // The mapped top-level window of process `pid`, waiting for it at most `limitMs`.
    Window windowOf(pid_t pid, int limitMs) {
        auto until = Clock::now() + std::chrono::milliseconds(limitMs);
        while (Clock::now() < until) {
            if (Window w = find(DefaultRootWindow(dpy_), pid))
                return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // Damage reports for the window from now on.
    void watch(Window w) {
        damage_ = XDamageCreate(dpy_, w, XDamageReportRawRectangles);
        XSync(dpy_, False);
    }
    void unwatch() {
        if (damage_)
            XDamageDestroy(dpy_, damage_);
        damage_ = 0;
        XSync(dpy_, False);
        drain();
    }

    void focus(Window w) {
        XRaiseWindow(dpy_, w);
        XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
        XSync(dpy_, False);
    }

    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), down ? True : False, CurrentTime);
        XFlush(dpy_);
    }
    void tap(KeySym sym) {
        key(sym, true);
        key(sym, false);
    }
    void chord(KeySym modifier, KeySym sym) {
        key(modifier, true);
        tap(sym);
        key(modifier, false);
    }

    // The next damaged rectangle, or nothing within `limitMs`.
    std::optional<XRectangle> nextDamage(int limitMs) {
        auto until = Clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == damageEvent_ + XDamageNotify) {
                    auto *d = reinterpret_cast<XDamageNotifyEvent *>(&e);
                    return d->area;
                }
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            ::poll(&p, 1, int(left));
        }
    }
    // Waits until nothing has been painted for `quietMs`.
    void settle(int quietMs) {
        while (nextDamage(quietMs)) {
        }
    }
    void drain() {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
        }
    }

    // The window's pixels in the rows [top, bottom).
    std::vector<uint32_t> band(Window w, int top, int bottom) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy_, w, &a);
        bottom = std::min(bottom, a.height);
        if (bottom <= top)
            return {};
        XImage *img = XGetImage(dpy_, w, 0, top, unsigned(a.width), unsigned(bottom - top),
                                AllPlanes, ZPixmap);
        std::vector<uint32_t> px;
        if (!img)
            return px;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                px.push_back(uint32_t(XGetPixel(img, x, y)));
        XDestroyImage(img);
        return px;
    }

  private:
    Window find(Window w, pid_t pid) {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, w, &root, &parent, &kids, &n))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy_, kids[i], &a) || a.map_state != IsViewable)
                continue;
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(dpy_, kids[i], pid_, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &count, &after, &data) == Success &&
                data && count == 1 && *reinterpret_cast<unsigned long *>(data) == uint64_t(pid))
                found = kids[i];
            if (data)
                XFree(data);
        }
        if (kids)
            XFree(kids);
        return found;
    }

    Display *dpy_ = nullptr;
    int damageEvent_ = 0;
    Atom pid_ = 0;
    Damage damage_ = 0;
};

// How one target shows the echo of a key.
struct Target {
    explicit Target(const char *n) : name(n) {}
    const char *name;
    Window window = 0;
    // Zelvon paints other parts of its window around a request (the command line is cleared
    // on the Enter path); there the echo is painted once the display's lowest row changes.
    bool rowCheck = false;
    int bandTop = 0, bandBottom = 0;
    std::vector<double> ms;
    std::vector<double> toLine; // of that, from the press until the line had the byte
    int missed = 0;
};

// The rows of the echo: what a line written by the peer alone paints. Only paints across
// the display's width count; the command line's blinking cursor paints a narrow strip.
void FindEchoRow(X &x, Target &t, EchoPeer &peer) {
    XWindowAttributes a;
    XGetWindowAttributes(x.dpy(), t.window, &a);
    auto row_paints = [&](int *top, int *bottom) {
        *top = 1 << 30;
        *bottom = -1;
        auto until = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < until) {
            auto r = x.nextDamage(*bottom < 0 ? 3000 : 150);
            if (!r)
                break;
            if (r->width < a.width / 2)
                continue;
            *top = std::min<int>(*top, r->y);
            *bottom = std::max<int>(*bottom, r->y + r->height);
        }
    };
    x.settle(100);
    // A new line scrolls the whole display; a lone character then repaints its lowest row.
    int top, bottom;
    peer.write("\r\n.");
    row_paints(&top, &bottom);
    peer.write(":");
    row_paints(&top, &bottom);
    if (bottom <= top)
        Die(std::string(t.name) + ": no paint of the display's lowest row");
    t.bandTop = top;
    t.bandBottom = bottom;
}

// Presses `sym` and waits for its echo; the release follows once the echo is seen.
void Measure(X &x, Target &t, KeySym sym, const EchoPeer *peer) {
    x.settle(15);
    std::vector<uint32_t> before;
    if (t.rowCheck)
        before = x.band(t.window, t.bandTop, t.bandBottom);
    const auto start = Clock::now();
    x.key(sym, true);
    bool seen = false;
    while (auto r = x.nextDamage(2000)) {
        // The paint is timed when it is reported; reading the row back to tell whether it is
        // the echo takes a round trip of its own, which is no part of the echo's time.
        const auto painted = Clock::now();
        if (t.rowCheck) {
            if (r->y >= t.bandBottom || r->y + r->height <= t.bandTop)
                continue;
            if (x.band(t.window, t.bandTop, t.bandBottom) == before)
                continue;
        }
        t.ms.push_back(Ms(painted - start));
        if (peer)
            t.toLine.push_back(
                Ms(Clock::time_point(Clock::duration(peer->lastReadNs.load())) - start));
        seen = true;
        break;
    }
    x.key(sym, false);
    if (!seen)
        ++t.missed;
}

// One run of `keys` keys on a target: letters, and every 50 keys an untimed line end so the
// echo stays on the screen.
void Run(X &x, Target &t, int keys, bool enterPath, const EchoPeer *peer) {
    x.focus(t.window);
    x.settle(100);
    for (int i = 0; i < keys; ++i) {
        const KeySym letter = XK_a + KeySym(i % 26);
        if (enterPath) {
            x.tap(letter); // typed into the command line: not timed
            x.settle(30);
            Measure(x, t, XK_Return, peer);
        } else {
            Measure(x, t, letter, peer);
            if (i % 50 == 49) {
                x.tap(XK_Return);
                x.settle(30);
            }
        }
    }
}

bool ParseArgs(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            o->runs = std::atoi(argv[++i]);
        else if (a == "--keys" && i + 1 < argc)
            o->keys = std::atoi(argv[++i]);
        else if (a == "--build" && i + 1 < argc)
            o->build = argv[++i];
        else if (a == "--no-xterm")
            o->xterm = false;
        else
            return false;
    }
    return o->runs > 0 && o->keys > 0;
}

const char kUsage[] =
    "usage: latency_bench [--runs N] [--keys N] [--build DIR] [--no-xterm]\n"
    "  Key press to echo painted, through a pseudo-terminal whose far end echoes:\n"
    "  Zelvon in direct mode and on the Enter path, and xterm running cat, interleaved,\n"
    "  N runs (default 5) of N keys (default 200) each; p50 and p99 of each and their\n"
    "  ratio to xterm's. Uses DISPLAY, or a private Xvfb when it is not set.\n"
    "  --build DIR   the build directory holding zelvon and tools/ (default: this build)\n"
    "  --no-xterm    leave xterm out\n";

} // namespace

int main(int argc, char **argv) {
    Options opt;
    if (const std::optional<int> status = ReadOptions(argc, argv, kUsage, ParseArgs, &opt))
        return *status;
    std::signal(SIGPIPE, SIG_IGN);
    Child server;
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (display.empty())
        display = StartXvfb(server);
    X x(display);

    char dirTemplate[] = "/tmp/zelvon-latency-XXXXXX";
    if (!::mkdtemp(dirTemplate))
        Die("no scratch directory");
    const std::string work = dirTemplate;
    EchoPeer peer;
    peer.open();
    const std::string profileTool = opt.build + "/tools/zelvon-profile/zelvon-profile";
    const std::string set = profileTool + " --file " + work +
                            "/ZELVON.INI set 'portName=" + peer.slave + "' >/dev/null";
    if (std::system(set.c_str()) != 0)
        Die("cannot prepare the profile with " + profileTool);

    const std::string env[] = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                               "DPATH=" ZELVON_SOURCE_DIR "/resources"};
    Child zelvon;
    zelvon.start({opt.build + "/zelvon"}, work, {env[0], env[1], env[2]});
    Target enter("zelvon, Enter path"), direct("zelvon, direct mode"), xterm("xterm, cat");
    enter.window = direct.window = x.windowOf(zelvon.pid, 30000);
    if (!enter.window)
        Die("Zelvon's window did not appear");
    enter.rowCheck = direct.rowCheck = true;
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the link opened, the line set

    Child term;
    if (opt.xterm) {
        term.start({"xterm", "-geometry", "100x40", "-title", "latency-xterm", "-e", "cat"}, "",
                   {env[0]});
        xterm.window = x.windowOf(term.pid, 30000);
        if (!xterm.window) {
            std::printf("xterm: not measured (is xterm installed?)\n");
            opt.xterm = false;
        }
    }

    std::printf("display %s, %d runs of %d keys, interleaved\n", display.c_str(), opt.runs,
                opt.keys);
    x.watch(enter.window);
    x.focus(enter.window);
    FindEchoRow(x, enter, peer);
    x.chord(XK_Alt_L, XK_d);
    x.settle(300);
    direct.window = enter.window;
    FindEchoRow(x, direct, peer);
    x.chord(XK_Alt_L, XK_d);
    x.settle(300);
    x.unwatch();
    for (int run = 0; run < opt.runs; ++run) {
        x.watch(enter.window);
        Run(x, enter, opt.keys, true, &peer);
        x.chord(XK_Alt_L, XK_d); // direct mode on
        x.settle(300);
        Run(x, direct, opt.keys, false, &peer);
        x.chord(XK_Alt_L, XK_d); // and off again
        x.settle(300);
        x.unwatch();
        if (opt.xterm) {
            x.watch(xterm.window);
            Run(x, xterm, opt.keys, false, nullptr);
            x.unwatch();
        }
        std::printf("run %d done\n", run + 1);
        std::fflush(stdout);
    }

    const double xp50 = Percentile(xterm.ms, 0.5), xp99 = Percentile(xterm.ms, 0.99);
    for (Target *t : {&direct, &enter, &xterm}) {
        if (t == &xterm && !opt.xterm)
            continue;
        const double p50 = Percentile(t->ms, 0.5), p99 = Percentile(t->ms, 0.99);
        std::printf("%-22s p50 %6.2f ms  p99 %6.2f ms  (%zu keys, %d without an echo)", t->name,
                    p50, p99, t->ms.size(), t->missed);
        if (opt.xterm && t != &xterm && xp50 > 0 && xp99 > 0)
            std::printf("  = %.1f x / %.1f x xterm", p50 / xp50, p99 / xp99);
        std::printf("\n");
        if (!t->toLine.empty())
            std::printf("%-22s   of that, key to the line: p50 %.2f ms  p99 %.2f ms\n", "",
                        Percentile(t->toLine, 0.5), Percentile(t->toLine, 0.99));
    }
    term.stop();
    zelvon.stop();
    std::string rm = "rm -rf '" + work + "'";
    [[maybe_unused]] int rc = std::system(rm.c_str());
    return 0;
}
