// Link drain benchmark: a flood through a real pty and socket into a live display window,
// against a raw read of the same stream in the same run.
//
//   drain_bench [--lines N] [--read BYTES] [--runs N] [--color] [--xterm]
//               [--pty-only | --socket-only]
//
// Each link kind is drained three times: a raw read, into the display, and into the display
// with the log file open (the log's flushing must not cost the flood rate).
//
// Figures are ratios and distributions to compare runs with, never a pass or a fail.
#include "app/engine_requests.h"
#include "bench/bench_options.h"
#include "bench/stats.h"
#include "core/app_state.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "display/display_window.h"
#include "link/link_session.h"
#include "platform/os/link_device.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "resources/dialog_ids.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr Msg UM_PROBE = MSG_USER + 900;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

struct Options {
    size_t lines = 1000000;
    int32_t readLength = 512;
    bool xterm = false; // also time xterm on the first 10 MiB (needs DISPLAY and xterm)
    bool pty = true, socket = true;
    int runs = 1;       // raw read and drain into the display, interleaved, this many times each
    bool color = false; // every tenth line coloured with SGR, as coloured log levels come
};

// The flood: numbered lines of 60 to 80 characters ending in CR LF, as a debugger prints.
// Coloured, every tenth line has its text in a colour of its own (bold on every other one) and
// the colour reset before its end, as a coloured log level shows.
std::string MakeStream(size_t lines, bool color) {
    std::string s;
    s.reserve(lines * 76);
    char head[32];
    for (size_t i = 0; i < lines; ++i) {
        int n = std::snprintf(head, sizeof head, "%08zu ", i);
        s.append(head, size_t(n));
        const bool colored = color && i % 10 == 0;
        if (colored) {
            char sgr[16];
            s.append(sgr, size_t(std::snprintf(sgr, sizeof sgr, "\x1b[%s3%zum", i % 20 ? "" : "1;",
                                               1 + (i / 10) % 6)));
        }
        size_t want = 60 + (i * 7919) % 21;
        for (size_t c = size_t(n); c < want; ++c)
            s.push_back(char('a' + (c + i) % 26));
        if (colored)
            s += "\x1b[0m";
        s += "\r\n";
    }
    return s;
}

// Writes in uneven pieces so that lines are split across reads.
void WriteChunked(TestStream &to, const std::string &s) {
    uint32_t seed = 12345;
    for (size_t at = 0; at < s.size();) {
        seed = seed * 1103515245u + 12345u;
        size_t n = std::min(s.size() - at, size_t(1 + (seed >> 8) % 8192));
        if (!to.write(s.data() + at, n))
            return;
        at += n;
    }
}

long RssKb(const char *field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// A link of the asked kind with the test's end of it.
struct Bench {
    TestPty pty;
    TestServer server;
    TestStream peer;
    std::string name;
    bool serial = false;

    bool prepare(bool usePty, const std::string &dir) {
        serial = usePty;
        if (usePty) {
            if (!pty.open())
                return false;
            name = pty.slavePath();
            return true;
        }
        name = dir + "/drain.sock";
        return server.listenUnix(name);
    }
    TestStream &end() { return serial ? static_cast<TestStream &>(pty) : peer; }
};

// State the user-interface thread and the watcher threads share during one run.
struct Watch {
    std::atomic<size_t> linesShown{0};
    std::atomic<uint64_t> paints{0};
    std::atomic<int64_t> lastPaintNs{0};
    std::vector<double> latencyMs; // user-interface thread only
    WindowProc displayProc = nullptr;
};
Watch *g_watch = nullptr;

// Line feeds in a batch's text: each ends one line.
size_t LinesIn(const AppendBatch &batch) {
    size_t lf = 0;
    const char *p = batch.text.data(), *end = p + batch.text.size();
    while ((p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))))) {
        ++lf;
        ++p;
    }
    return lf;
}

MsgResult COUNTINGPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg == UM_APPENDBATCH) {
        std::unique_ptr<AppendBatch> batch = TakeAppendBatch(mp1, mp2);
        if (!batch)
            return 1;
        size_t lf = LinesIn(*batch);
        MsgResult r = CallAppendBatch(g_watch->displayProc, w, std::move(batch));
        g_watch->linesShown += lf;
        return r;
    }
    if (msg == UM_APPENDTEXT && mp1) {
        const char *p = PeekAppendText(mp1);
        size_t lf = p[0] && p[std::strlen(p) - 1] == '\n';
        MsgResult r = CallProc(g_watch->displayProc, w, msg, mp1, mp2);
        g_watch->linesShown += lf;
        return r;
    }
    if (msg == MSG_PAINT) {
        g_watch->paints++;
        g_watch->lastPaintNs = NowNs();
    }
    return CallProc(g_watch->displayProc, w, msg, mp1, mp2);
}

MsgResult PROBEPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg == UM_PROBE && g_watch) {
        g_watch->latencyMs.push_back(double(NowNs() - int64_t(mp1)) / 1e6);
        return 0;
    }
    return DefaultProc(w, msg, mp1, mp2);
}

MsgResult BENCHCLIENTPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    return DefaultProc(w, msg, mp1, mp2);
}

// Seconds for a plain LinkRead loop to take the whole stream off the link.
double RawRead(bool usePty, const std::string &dir, const std::string &stream, int32_t readLen) {
    Bench b;
    if (!b.prepare(usePty, dir))
        return 0;
    LinkKind kind;
    LinkHandle h = LinkOpen(b.name.c_str(), &kind);
    if (!h)
        return 0;
    if (usePty) { // the line as the link programs it
        DeviceControlBlock dcb;
        SerialGetControlBlock(h, &dcb);
        dcb.readTimeout = 10;
        SerialSetControlBlock(h, dcb);
    } else {
        b.peer = b.server.accept(10000);
    }
    auto start = Clock::now();
    std::thread writer([&] { WriteChunked(b.end(), stream); });
    std::vector<char> buf(size_t(readLen) + 1);
    size_t total = 0;
    while (total < stream.size()) {
        long got = LinkRead(h, buf.data(), size_t(readLen));
        if (got < 0)
            break;
        total += size_t(got);
    }
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    LinkClose(h);
    return secs;
}

struct DrainResult {
    double secs = 0;
    size_t inFlightAtWriterEnd = 0;
    uint64_t paints = 0;
    double longestPaintGapMs = 0;
    double p50 = 0, p99 = 0, maxLatency = 0;
    size_t probes = 0;
    long rssGrowthKb = 0;
};

DrainResult Drain(bool usePty, const std::string &dir, const std::string &stream, size_t lines,
                  Window display, Window probe) {
    DrainResult r;
    Bench b;
    if (!b.prepare(usePty, dir))
        return r;
    Watch watch;
    g_watch = &watch;
    watch.displayProc = SubclassWindow(display, COUNTINGPROC);
    std::memset(g_profile.portName, 0, sizeof g_profile.portName);
    std::strncpy(g_profile.portName, b.name.c_str(), sizeof g_profile.portName - 1);
    ServeRequest(UM_OPENLINK, 0, 0);
    if (!g_link.port.handle()) {
        std::fprintf(stderr, "drain_bench: cannot open %s\n", b.name.c_str());
        return r;
    }
    if (!usePty)
        b.peer = b.server.accept(10000);
    ProcessEvents(50);
    long rssBefore = RssKb("VmRSS:");

    std::atomic<bool> running{true};
    std::atomic<size_t> inFlight{0};
    auto start = Clock::now();
    std::thread writer([&] {
        WriteChunked(b.end(), stream);
        inFlight = lines - watch.linesShown.load();
    });
    std::thread prober([&] {
        while (running) {
            PostMsg(probe, UM_PROBE, MsgParam(NowNs()), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Watches paint times from outside the user-interface thread, so a stalled loop shows as
    // a growing gap even while it paints nothing.
    std::atomic<int64_t> longestGapNs{0};
    std::thread watcher([&] {
        int64_t seen = NowNs();
        while (running) {
            int64_t last = std::max(watch.lastPaintNs.load(), seen);
            int64_t gap = NowNs() - last;
            if (gap > longestGapNs)
                longestGapNs = gap;
            seen = last;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ProcessEventsUntil([&] { return watch.linesShown.load() >= lines; }, 600000);
    r.secs = std::chrono::duration<double>(Clock::now() - start).count();
    running = false;
    writer.join();
    prober.join();
    watcher.join();
    r.inFlightAtWriterEnd = inFlight;
    r.paints = watch.paints;
    r.longestPaintGapMs = double(longestGapNs.load()) / 1e6;
    r.p50 = Percentile(watch.latencyMs, 0.50);
    r.p99 = Percentile(watch.latencyMs, 0.99);
    r.maxLatency = Percentile(watch.latencyMs, 1.0);
    r.probes = watch.latencyMs.size();
    r.rssGrowthKb = RssKb("VmRSS:") - rssBefore;
    if (watch.linesShown < lines)
        std::fprintf(stderr, "drain_bench: only %zu of %zu lines arrived\n",
                     watch.linesShown.load(), lines);
    CloseLinkForShutdown();
    g_link.stopFlag = 0;
    g_link.receiveEnded.reset();
    ProcessEvents(50);
    SubclassWindow(display, watch.displayProc);
    g_watch = nullptr;
    return r;
}

// The receive thread alone, its display a window that only counts and frees what arrives:
// the seconds to take the whole stream, with or without the log file open. The log's cost
// shows here undiluted by painting.
std::atomic<size_t> g_sinkLines{0};

MsgResult SINKPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg == UM_APPENDBATCH) {
        if (std::unique_ptr<AppendBatch> batch = TakeAppendBatch(mp1, mp2))
            g_sinkLines += LinesIn(*batch);
        return 1;
    }
    return DefaultProc(w, msg, mp1, mp2);
}

double ReceiveOnly(bool usePty, const std::string &dir, const std::string &stream, size_t lines,
                   bool withLog) {
    Bench b;
    if (!b.prepare(usePty, dir))
        return 0;
    static bool registered = RegisterWindowClass("ZelvonBenchSink", SINKPROC);
    (void)registered;
    Window sink = CreateWindow("ZelvonBenchSink", 0, 0, 0, 0);
    const Window display = g_app.display;
    g_app.display = sink;
    g_sinkLines = 0;
    const std::string logName = dir + "/receive.log";
    if (withLog)
        LogOpen(logName.c_str(), false);
    std::memset(g_profile.portName, 0, sizeof g_profile.portName);
    std::strncpy(g_profile.portName, b.name.c_str(), sizeof g_profile.portName - 1);
    ServeRequest(UM_OPENLINK, 0, 0);
    double secs = 0;
    if (g_link.port.handle()) {
        if (!usePty)
            b.peer = b.server.accept(10000);
        auto start = Clock::now();
        std::thread writer([&] { WriteChunked(b.end(), stream); });
        ProcessEventsUntil([&] { return g_sinkLines.load() >= lines; }, 600000);
        secs = std::chrono::duration<double>(Clock::now() - start).count();
        writer.join();
        CloseLinkForShutdown();
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
    }
    LogClose();
    std::remove(logName.c_str());
    ProcessEvents(50);
    g_app.display = display;
    DestroyWindow(sink);
    return secs;
}

// xterm as a second baseline, reading the stream as Zelvon does: from the slave of a
// pseudo-terminal whose master gets the same chunked writes. It is handed the slave (-S), so
// no shell or cat sits in between. The seconds until it has taken the whole stream, or -1:
// the clock stops at its answer to a cursor-position query sent after the stream, which it
// gives only once it has processed everything before it.
double XtermSeconds(const std::string &stream) {
    if (!std::getenv("DISPLAY") || std::system("command -v xterm >/dev/null 2>&1") != 0)
        return -1;
    TestPty pty;
    TestChild xterm;
    if (!pty.open() || !xterm.start({"xterm", "-geometry", "100x40", "-title", "drain-xterm",
                                     "-S" + pty.slavePath() + "/3"},
                                    &pty))
        return -1;
    // In this mode xterm first writes its window's id and a line feed to the terminal.
    std::string seen;
    if (!pty.readUntil(&seen, "\n", 15000))
        return -1;
    seen.clear();
    auto start = Clock::now();
    WriteChunked(pty, stream);
    if (!pty.write("\033[6n") || !pty.readUntil(&seen, "R", 60000))
        return -1;
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    xterm.terminate();
    return secs;
}

bool ParseArgs(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--lines" && i + 1 < argc)
            o->lines = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--read" && i + 1 < argc)
            o->readLength = std::atoi(argv[++i]);
        else if (a == "--xterm")
            o->xterm = true;
        else if (a == "--runs" && i + 1 < argc)
            o->runs = std::atoi(argv[++i]);
        else if (a == "--color")
            o->color = true;
        else if (a == "--pty-only")
            o->socket = false;
        else if (a == "--socket-only")
            o->pty = false;
        else
            return false;
    }
    o->readLength = std::clamp<int32_t>(o->readLength, 1, int32_t(MAX_READ_LENGTH));
    return o->lines > 0 && o->runs > 0;
}

const char kUsage[] =
    "usage: drain_bench [--lines N] [--read BYTES] [--runs N] [--color] [--xterm]\n"
    "                   [--pty-only | --socket-only]\n"
    "  A flood of N numbered lines (default 1000000, about 74 bytes each) through a\n"
    "  pseudo-terminal and a Unix socket into a live display window, against a raw read of\n"
    "  the same stream in the same run; also with the log file open, and the receive thread\n"
    "  alone. Prints seconds, ratios, user-interface latency, paints per second, the\n"
    "  longest gap between paints and memory growth.\n"
    "  --read BYTES  the read length (default 512, as the settings' default)\n"
    "  --color       every tenth line coloured with SGR (a colour, every other one bold)\n"
    "  --runs N      the raw read and the drain into the display N times each, interleaved;\n"
    "                the medians are compared (default 1)\n"
    "  --xterm       also time xterm taking the first 10 MiB from a pseudo-terminal's slave,\n"
    "                written as to Zelvon (needs DISPLAY and xterm)\n"
    "  --pty-only, --socket-only  drain only that link kind (for a profile)\n"
    "  The display window uses QT_QPA_PLATFORM, offscreen when it is not set. The text is\n"
    "  shown as the preferences' defaults say (colours, carriage returns that return).\n";

} // namespace

int main(int argc, char **argv) {
    Options opt;
    if (const std::optional<int> status = ReadOptions(argc, argv, kUsage, ParseArgs, &opt))
        return *status;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    PlatformInitialize(argc, argv);
    std::strcpy(g_profile.delimiters, "()=[]{}:.,'\"+-*# ");
    g_profile.bufferLength = opt.readLength;
    g_profile.comTimeout = 10;
    g_profile.comSpecialTimeout = 25;
    g_profile.baudRate = 115200;
    g_profile.dataBits = 8;
    g_link.captureQueue.lock = &g_link.captureLock;

    RegisterDisplayClass();
    RegisterWindowClass("ZelvonBenchClient", BENCHCLIENTPROC);
    RegisterWindowClass("ZelvonBenchProbe", PROBEPROC);
    Window client = 0;
    Window frame = CreateStdFrame("ZelvonBenchClient", 0, "drain", &client);
    ShowFrameAt(frame, 0, 0, 900, 700);
    Window display = CreateWindow(DISPLAY_CLASS, client, client, ID_DISPLAY, 0);
    SetWindowRect(display, 0, 0, 900, 700);
    Window probe = CreateWindow("ZelvonBenchProbe", 0, 0, 0, 0);
    g_app.client = client;
    g_app.display = display;
    ProcessEvents(200);

    std::string dir = MakeTestDir();
    std::string stream = MakeStream(opt.lines, opt.color);
    double mb = double(stream.size()) / 1e6;
    std::printf("stream: %zu lines%s, %.1f MB, read length %d, chunked writes of 1..8192 bytes\n",
                opt.lines, opt.color ? " (every tenth coloured)" : "", mb, opt.readLength);
    std::printf("shown as:");
    for (const Preference &p : PreferenceTable())
        if (p.field != &Preferences::dumpDialect && p.field != &Preferences::reopenLink)
            std::printf(" %s=%s", p.name, PreferenceValue(p));
    std::printf("\n");
    double xtermMbPerSec = -1;
    if (opt.xterm) {
        const size_t tenMiB = std::min<size_t>(stream.size(), 10u << 20);
        double secs = XtermSeconds(stream.substr(0, tenMiB));
        if (secs > 0) {
            xtermMbPerSec = double(tenMiB) / 1e6 / secs;
            std::printf("xterm: %.1f MB in %.2f s  %.1f MB/s\n", double(tenMiB) / 1e6, secs,
                        xtermMbPerSec);
        } else {
            std::printf("xterm: not measured (no DISPLAY or no xterm)\n");
        }
    }
    for (bool usePty : {true, false}) {
        if (!(usePty ? opt.pty : opt.socket))
            continue;
        const char *kind = usePty ? "pty" : "unix socket";
        // Interleaved, so a busy machine weighs on both alike; the run of median time counts.
        std::vector<double> raws;
        std::vector<DrainResult> drains;
        for (int run = 0; run < opt.runs; ++run) {
            raws.push_back(RawRead(usePty, dir, stream, opt.readLength));
            drains.push_back(Drain(usePty, dir, stream, opt.lines, display, probe));
        }
        std::sort(raws.begin(), raws.end());
        std::sort(drains.begin(), drains.end(),
                  [](const DrainResult &a, const DrainResult &b) { return a.secs < b.secs; });
        const double raw = raws[raws.size() / 2];
        const DrainResult d = drains[drains.size() / 2];
        const std::string logName = dir + "/drain.log";
        LogOpen(logName.c_str(), false);
        DrainResult logged = Drain(usePty, dir, stream, opt.lines, display, probe);
        LogClose();
        std::remove(logName.c_str());
        if (raw <= 0 || d.secs <= 0 || logged.secs <= 0) {
            std::printf("%s: not measured\n", kind);
            continue;
        }
        std::printf("%s:%s\n", kind,
                    opt.runs > 1 ? ("  (medians of " + std::to_string(opt.runs) + " runs)").c_str()
                                 : "");
        if (opt.runs > 1) {
            std::printf("  raw read runs    ");
            for (double s : raws)
                std::printf(" %.2f", s);
            std::printf(" s\n  into display runs");
            for (const DrainResult &r : drains)
                std::printf(" %.2f", r.secs);
            std::printf(" s\n");
        }
        std::printf("  raw read     %.2f s  %.0f lines/s  %.1f MB/s\n", raw,
                    double(opt.lines) / raw, mb / raw);
        std::printf("  into display %.2f s  %.0f lines/s  %.1f MB/s  = %.2f x raw\n", d.secs,
                    double(opt.lines) / d.secs, mb / d.secs, raw / d.secs);
        std::printf("  with the log %.2f s  %.0f lines/s  %.1f MB/s  = %.2f x without the log\n",
                    logged.secs, double(opt.lines) / logged.secs, mb / logged.secs,
                    d.secs / logged.secs);
        // Alternated, several times each, so a busy machine weighs on both alike.
        double bare = 1e9, logged2 = 1e9;
        for (int round = 0; round < 3; ++round) {
            bare = std::min(bare, ReceiveOnly(usePty, dir, stream, opt.lines, false));
            logged2 = std::min(logged2, ReceiveOnly(usePty, dir, stream, opt.lines, true));
        }
        std::printf("  receive only %.2f s, with the log %.2f s  = %.2f x without the log "
                    "(best of 3 each)\n",
                    bare, logged2, bare / logged2);
        if (xtermMbPerSec > 0)
            std::printf("  into display = %.1f x xterm\n", mb / d.secs / xtermMbPerSec);
        std::printf("  ui latency   p50 %.2f ms  p99 %.2f ms  max %.2f ms  (%zu probes)\n", d.p50,
                    d.p99, d.maxLatency, d.probes);
        std::printf("  paints       %.1f /s  longest gap %.1f ms  (%.2f x the run)\n",
                    double(d.paints) / d.secs, d.longestPaintGapMs,
                    d.longestPaintGapMs / 1000.0 / d.secs);
        std::printf("  lines not yet shown when the writer finished: %zu (%.4f of the stream)\n",
                    d.inFlightAtWriterEnd, double(d.inFlightAtWriterEnd) / double(opt.lines));
        std::printf("  memory growth %ld kB (%.3f x the stream)\n", d.rssGrowthKb,
                    double(d.rssGrowthKb) * 1024.0 / double(stream.size()));
    }
    RemoveTestDir(dir);
    DestroyWindow(frame);
    ProcessEvents(50);
    return 0;
}
