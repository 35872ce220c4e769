// Fuzz target: received link bytes through the real receive thread, routed to the display
// (and the log), to a macro's capture queue or to a dump's capture text, each checked against
// what the routing rules make of the same bytes.
//
// Input: a mode byte (its high bits choose how escape sequences, carriage returns and line
// times are shown; all zero is raw, dropped, none), two bytes that choose the read length, a
// byte of starting state, then the bytes the debugger sends. They are written to a Unix socket
// before the thread starts, so every read but the last returns exactly the read length and the run
// does not depend on timing. A dump never ends here: only a read that returns nothing ends one, and
// the socket gives no read time-outs (a file's end would cost a 100 ms idle wait per run).
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "core/shown_line.h"
#include "display/display_actions.h"
#include "display/display_data.h"
#include "link/escape_filter.h"
#include "link/line_stamper.h"
#include "link/receive_thread.h"
#include "platform/os/link_device.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/window.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/ring_check.h"
#include "tests/support/recording_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxPayload = 60000; // well inside a socket's buffer

// How the display's text is shaped for one input.
struct TextChoice {
    uint32_t escapes = ESCAPES_RAW;
    bool overwrite = false; // carriage returns that return
    bool stamps = false;
    // What the receive thread did before these choices: every batch as the plain rules make it.
    bool asBefore() const { return escapes == ESCAPES_RAW && !overwrite && !stamps; }
};

// The one time every read is stamped with.
TimeOfDay StillClock() {
    return TimeOfDay{23, 59, 58, 999};
}

// What the receive thread posted, in order, as the display and the client got it.
struct Received {
    std::vector<std::vector<std::string>> batches;
    std::string shown;
    std::vector<AttrChange> colors; // offsets into shown
    std::vector<size_t> stamped;    // piece indices
    std::vector<std::string> batchFaults;
    size_t receiveEnded = 0;
    size_t formatDumps = 0;
    MsgParam formatDumpClient = 0;
    bool endedLast = true; // nothing arrived after UM_RECEIVEENDED
};

Received g_received;

// One recording window stands in for the display, client and engine, served on the fuzzer's
// thread; the receive thread's last post ends the loop that serves it.
testkit::RecordingWindow &Sink() {
    static auto *sink = new testkit::RecordingWindow(0, true);
    return *sink;
}

void WatchTheEnd(const testkit::Posted &p) {
    if (g_received.receiveEnded)
        g_received.endedLast = false;
    if (p.msg == UM_RECEIVEENDED) {
        g_received.endedLast = true;
        ++g_received.receiveEnded;
        PostMsg(Sink(), MSG_QUIT);
    }
}

// Takes what the sink recorded for one input.
void CollectReceived() {
    const testkit::Record r = Sink().record();
    g_received.batches = r.batches;
    g_received.shown = r.shown;
    g_received.colors = r.colors;
    g_received.stamped = r.stamped;
    g_received.batchFaults = r.batchFaults;
    g_received.formatDumps = r.count(UM_FORMATDUMP);
    g_received.formatDumpClient = Sink().last(UM_FORMATDUMP).mp1;
    Sink().clear();
}

std::string ReadWhole(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct Fixture {
    std::string dir, socketPath, logPath;
    TestServer server;
    std::unique_ptr<char[]> captureText{new char[CAPTURE_TEXT_SIZE]};

    Fixture() {
        dir = MakeTestDir();
        socketPath = dir + "/link.sock";
        logPath = dir + "/out.log";
        if (dir.empty() || !server.listenUnix(socketPath))
            FuzzFail(__FILE__, __LINE__, "setup", "cannot listen on a socket in " + dir);
        Sink().hook = WatchTheEnd;
        SetLineClock(StillClock);
        g_app.display = g_app.client = g_app.engine = Sink();
        g_link.captureQueue.lock = &g_link.captureLock;
    }
    ~Fixture() { RemoveTestDir(dir); }
};

Fixture &TheFixture() {
    static Fixture f;
    return f;
}

FUZZ_UNTRACED std::string Strip(std::string_view raw) {
    std::string out;
    for (char c : raw)
        if (c != '\0' && c != '\r')
            out += c;
    return out;
}

std::string TrimmedRight(std::string s) {
    while (!s.empty() && std::strchr("\r \n\t", s.back()))
        s.pop_back();
    return s;
}

int32_t ChooseBufferLength(uint16_t v) {
    static constexpr int32_t kEdges[] = {0,     -1,    1,       2,         3,        7,    32,
                                         64,    399,   400,     401,       512,      4096, 16383,
                                         16384, 16385, 1 << 30, INT32_MIN, INT32_MAX};
    if (v & 0x8000)
        return kEdges[(v & 0x7FFF) % std::size(kEdges)];
    return int32_t(v & 0x3FFF) + 1;
}

// The cleaned chunks of each read: the payload cut at the read length, then StripNulCr'd.
FUZZ_UNTRACED std::vector<std::string> Chunks(std::string_view payload, size_t readLength) {
    std::vector<std::string> chunks;
    for (size_t i = 0; i < payload.size(); i += readLength)
        chunks.push_back(Strip(payload.substr(i, readLength)));
    return chunks;
}

// The display batches the rules make of cleaned chunks: one per read that kept a byte, its
// pieces cut after each line feed.
FUZZ_UNTRACED std::vector<std::vector<std::string>>
DisplayBatches(const std::vector<std::string> &chunks) {
    std::vector<std::vector<std::string>> want;
    for (const std::string &c : chunks) {
        std::vector<std::string> pieces;
        for (size_t start = 0; start < c.size();) {
            const size_t lf = c.find('\n', start);
            const size_t end = lf == std::string::npos ? c.size() : lf + 1;
            pieces.push_back(c.substr(start, end - start));
            start = end;
        }
        if (!pieces.empty())
            want.push_back(std::move(pieces));
    }
    return want;
}

FUZZ_UNTRACED void CheckBatches(const std::vector<std::vector<std::string>> &want) {
    const size_t n = g_received.batches.size();
    FUZZ_CHECK(n == want.size(),
               std::to_string(n) + " batches, the rules make " + std::to_string(want.size()));
    for (size_t i = 0; i < n; ++i)
        FUZZ_CHECK(g_received.batches[i] == want[i],
                   "batch " + std::to_string(i) + " differs from the read's lines; first piece \"" +
                       Shown(g_received.batches[i].empty() ? "" : g_received.batches[i][0]) + "\"");
}

std::string Joined(const std::vector<std::vector<std::string>> &batches) {
    std::string all;
    for (const auto &b : batches)
        for (const std::string &p : b)
            all += p;
    return all;
}

// The log as the receive thread has always written it: each cleaned chunk through the escape
// filter and the stamper, read by read; and the attribute of each of its bytes (a stamp is
// plain).
FUZZ_UNTRACED std::string LoggedText(const std::vector<std::string> &chunks, const TextChoice &c,
                                     std::vector<TextAttr> *attrs) {
    EscapeFilter filter;
    LineStamper stamper;
    std::string log;
    for (const std::string &chunk : chunks) {
        std::string text = chunk;
        std::vector<AttrChange> changes;
        const TextAttr start = filter.attr;
        if (c.escapes != ESCAPES_RAW)
            text.resize(FilterEscapes(filter, text.data(), text.size(), text.data(),
                                      c.escapes == ESCAPES_COLOR ? &changes : nullptr));
        std::vector<TextAttr> textAttrs;
        TextAttr a = start;
        for (size_t i = 0, ci = 0; i < text.size(); ++i) {
            for (; ci < changes.size() && changes[ci].offset == i; ++ci)
                a = changes[ci].attr;
            textAttrs.push_back(a);
        }
        std::vector<uint32_t> at;
        std::string out;
        if (c.stamps)
            StampLines(stamper, text.data(), text.size(), StillClock(), &out, &at);
        else
            out = text;
        for (size_t i = 0, si = 0, ti = 0; i < out.size();) {
            if (si < at.size() && at[si] == i) {
                attrs->insert(attrs->end(), LINE_STAMP_LENGTH, TextAttr{});
                i += LINE_STAMP_LENGTH;
                ++si;
            } else {
                attrs->push_back(textAttrs[ti++]);
                ++i;
            }
        }
        log += out;
    }
    return log;
}

FUZZ_UNTRACED std::string WithoutReturns(std::string_view text) {
    std::string out;
    for (char ch : text)
        if (ch != '\r')
            out += ch;
    return out;
}

// With colours, returns or stamps the batches are checked by what they must hold: the log's
// text with the returns that return, the colours of the filter at their bytes, a stamp at each
// line's start, and nothing out of its batch's order or reach.
FUZZ_UNTRACED void CheckShaped(const std::vector<std::string> &chunks, const TextChoice &c,
                               bool logged, const Fixture &f) {
    std::vector<TextAttr> attrs;
    const std::string want = LoggedText(chunks, c, &attrs);
    const std::string &shown = g_received.shown;
    FUZZ_CHECK(g_received.batchFaults.empty(),
               "a batch is out of order: " +
                   (g_received.batchFaults.empty() ? std::string() : g_received.batchFaults[0]));
    const std::string plain = WithoutReturns(shown);
    FUZZ_CHECK(plain == want, "the display got \"" + Shown(plain) +
                                  "\" without its returns, the "
                                  "log's text is \"" +
                                  Shown(want) + "\"");
    if (logged) {
        const std::string log = ReadWhole(f.logPath);
        FUZZ_CHECK(log == want,
                   "the log holds \"" + Shown(log) + "\", it should hold \"" + Shown(want) + "\"");
        FUZZ_CHECK(log.find('\r') == std::string::npos, "a carriage return in the log");
        FUZZ_CHECK(c.escapes == ESCAPES_RAW || log.find('\x1b') == std::string::npos,
                   "an escape in the log: \"" + Shown(log) + "\"");
    }
    // The returns: only with overwrite; never at a line's start or its stamp's end, before a
    // line feed or after another return.
    for (size_t i = shown.find('\r'); i != std::string::npos; i = shown.find('\r', i + 1)) {
        FUZZ_CHECK(c.overwrite, "a carriage return reached the display while they are dropped");
        const size_t line =
            shown.rfind('\n', i) == std::string::npos ? 0 : shown.rfind('\n', i) + 1;
        const size_t textStart = line + (c.stamps ? LINE_STAMP_LENGTH : 0);
        FUZZ_CHECK(i > textStart, "a return at its line's start, at " + std::to_string(i));
        FUZZ_CHECK(i + 1 == shown.size() || (shown[i + 1] != '\n' && shown[i + 1] != '\r'),
                   "a return before a line feed or another return, at " + std::to_string(i) +
                       ": \"" + Shown(shown.substr(line, 60)) + "\"");
    }
    FUZZ_CHECK(shown.empty() || shown.back() != '\r',
               "a return at the text's end went on before the byte after it");
    // The colours of the display's bytes are the filter's, a stamp's plain.
    FUZZ_CHECK(c.escapes == ESCAPES_COLOR || g_received.colors.empty(),
               "colours outside colour mode");
    TextAttr a{};
    for (size_t i = 0, ci = 0, li = 0; i < shown.size(); ++i) {
        for (; ci < g_received.colors.size() && g_received.colors[ci].offset == i; ++ci)
            a = g_received.colors[ci].attr;
        if (shown[i] == '\r')
            continue;
        FUZZ_CHECK(a == attrs[li], "byte " + std::to_string(i) + " (\"" +
                                       Shown(shown.substr(i, 20)) + "\") has another colour");
        ++li;
    }
    // The pieces: each a line with its line feed or the rest of one; those that begin a line
    // with its stamp named, and only those.
    size_t piece = 0, at = 0, stamped = 0;
    for (const auto &batch : g_received.batches)
        for (const std::string &p : batch) {
            FUZZ_CHECK(!p.empty() && p.find('\n') >= p.size() - 1,
                       "piece " + std::to_string(piece) + " is no line: \"" + Shown(p) + "\"");
            const bool begins = at == 0 || shown[at - 1] == '\n';
            const bool named =
                stamped < g_received.stamped.size() && g_received.stamped[stamped] == piece;
            FUZZ_CHECK(named == (c.stamps && begins), "piece " + std::to_string(piece) + " (\"" +
                                                          Shown(p) + "\") is " +
                                                          (named ? "" : "not ") + "named stamped");
            stamped += named;
            at += p.size();
            ++piece;
        }
    FUZZ_CHECK(stamped == g_received.stamped.size(), "stamped pieces beyond the batch's");
}

FUZZ_UNTRACED void CheckDisplay(const std::vector<std::string> &chunks, const TextChoice &c,
                                bool logged, const Fixture &f) {
    if (c.asBefore()) {
        const auto want = DisplayBatches(chunks);
        CheckBatches(want);
        if (logged) {
            const std::string log = ReadWhole(f.logPath), all = Joined(want);
            FUZZ_CHECK(log == all, "the log holds \"" + Shown(log) + "\", the display got \"" +
                                       Shown(all) + "\"");
        }
    } else {
        CheckShaped(chunks, c, logged, f);
    }
    // A return is the display's own business (its ring edits the newest line).
    if (g_received.shown.find('\r') != std::string::npos)
        return;

    // The pieces into a window-less display, as its window handles them.
    auto d = std::make_unique<DisplayData>();
    RingModel model;
    for (const auto &batch : g_received.batches)
        for (const std::string &p : batch) {
            model.append(p);
            AppendText(d.get(), CopyText(p));
        }
    CheckRing(d.get(), model, true);
}

FUZZ_UNTRACED void CheckMacro(const std::vector<std::string> &chunks, uint32_t startCount,
                              bool logged, const Fixture &f) {
    std::vector<std::string> want;
    std::string acc;
    for (const std::string &c : chunks) {
        size_t start = 0;
        for (size_t lf; (lf = c.find('\n', start)) != std::string::npos; start = lf + 1) {
            acc = (acc + TrimmedRight(c.substr(start, lf - start))).substr(0, 399);
            want.push_back(acc);
            acc.clear();
        }
        acc = (acc + c.substr(start)).substr(0, 399);
    }
    std::vector<std::string> got;
    for (auto *n = g_link.captureQueue.head; n; n = n->next)
        got.emplace_back(n->text);
    FUZZ_CHECK(got == want, std::to_string(got.size()) + " queue nodes, the rules make " +
                                std::to_string(want.size()) +
                                (got.empty() ? "" : "; first \"" + Shown(got[0]) + "\""));
    FUZZ_CHECK(g_link.captureQueue.count == want.size(), "queue count differs from its nodes");
    FUZZ_CHECK(g_link.lineAvailable.posted() == !want.empty(),
               "line-available does not match the nodes");
    const uint32_t reads = uint32_t(chunks.size());
    FUZZ_CHECK(g_link.macroReadCount == startCount + reads,
               "read counter " + std::to_string(g_link.macroReadCount) + " after " +
                   std::to_string(reads) + " reads from " + std::to_string(startCount));
    // The second read raises reply-arrived, and the thread's end raises it for a macro that
    // would otherwise wait for a reply that cannot come: after the end it is always up.
    FUZZ_CHECK(g_link.replyArrived.posted(),
               "reply-arrived is down after the receive thread ended");
    FUZZ_CHECK(g_received.batches.empty(), "macro capture showed text");
    if (logged)
        FUZZ_CHECK(ReadWhole(f.logPath).empty(), "macro capture logged text");
}

// A dump capture: every byte goes to the capture text, up to its last byte, and nothing to the
// display, not even a read of carriage returns alone.
FUZZ_UNTRACED void CheckDump(const std::vector<std::string> &chunks, uint32_t startFill,
                             bool buffer, bool logged, const Fixture &f) {
    std::string stored;
    uint32_t fill = startFill;
    for (const std::string &c : chunks) {
        // Every read here brought bytes, even one that keeps none after cleaning; only a
        // read that returns nothing (a serial read time-out) ends a capture.
        if (buffer && fill < CAPTURE_TEXT_SIZE - 1) {
            const size_t take = std::min<size_t>(c.size(), CAPTURE_TEXT_SIZE - 1 - fill);
            stored += c.substr(0, take);
            fill += uint32_t(take);
        }
    }
    FUZZ_CHECK(g_link.captureFill == fill, "fill " + std::to_string(g_link.captureFill) +
                                               ", the rules say " + std::to_string(fill));
    const char *text = f.captureText.get();
    if (buffer) {
        FUZZ_CHECK(std::string_view(text + startFill, stored.size()) == stored,
                   "the capture text differs from the bytes received");
        for (size_t i = fill; i < CAPTURE_TEXT_SIZE; ++i)
            FUZZ_CHECK(text[i] == '\0',
                       "capture byte " + std::to_string(i) + " written past the fill");
    }
    FUZZ_CHECK(g_received.formatDumps == 0, "a read that brought bytes ended the capture");
    FUZZ_CHECK(g_link.captureMode == CAPTURE_DUMP,
               "capture mode " + std::to_string(g_link.captureMode));
    CheckBatches({});
    if (logged)
        FUZZ_CHECK(ReadWhole(f.logPath).empty(), "dump capture logged text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Fixture &f = TheFixture();
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const int32_t bufferLength = ChooseBufferLength(in.u16());
    const uint8_t state = in.byte();
    const std::string payload(in.take(kMaxPayload));

    const uint32_t mode = (flags & 0x03) % 3;
    static constexpr uint32_t kEscapes[] = {ESCAPES_RAW, ESCAPES_COLOR, ESCAPES_REMOVED,
                                            ESCAPES_COLOR};
    TextChoice text;
    text.escapes = kEscapes[(flags >> 4) & 0x03];
    text.overwrite = flags & 0x40;
    text.stamps = flags & 0x80;
    g_preferences.escapeSequences = text.escapes;
    // The ring's model takes a byte a backspace: a character is a byte in Latin-1. A UTF-8
    // backspace, and characters cut across reads, have targets of their own.
    g_preferences.encoding = ENCODING_LATIN1;
    g_preferences.carriageReturn = text.overwrite ? CR_OVERWRITE : CR_DROP;
    g_preferences.timestamps = text.stamps ? TIMES_ON : TIMES_OFF;
    ClearShownLine(); // a display of its own: no line of the input before goes on
    const bool logged = flags & 0x04;
    const bool dumpBuffer = !(flags & 0x08);
    const uint32_t startCount = state & 0x03;
    const uint32_t startFill =
        mode == CAPTURE_DUMP && (state & 0x80) ? CAPTURE_TEXT_SIZE - 1 - (state & 0x7F) : 0;
    const size_t readLength = size_t(std::clamp<int64_t>(bufferLength, 1, MAX_READ_LENGTH));
    const std::vector<std::string> chunks = Chunks(payload, readLength);
    g_received = Received();
    g_profile.bufferLength = bufferLength;
    g_profile.comTimeout = 10;
    g_profile.comSpecialTimeout = 25;
    PublishLineSettings();
    StringQueueClear(&g_link.captureQueue);
    g_link.lineAvailable.reset();
    g_link.replyArrived.reset();
    g_link.receiveEnded.reset();
    g_link.stopFlag = 0;
    g_link.macroReadCount = startCount;
    std::memset(f.captureText.get(), 0, CAPTURE_TEXT_SIZE);
    g_link.captureText = dumpBuffer ? f.captureText.get() : nullptr;
    g_link.captureFill = startFill;
    g_link.captureMode = mode;
    if (logged && !LogOpen(f.logPath.c_str(), false))
        FuzzFail(__FILE__, __LINE__, "LogOpen", "cannot open " + f.logPath);

    LinkKind kind = LINK_FILE;
    const LinkHandle link = LinkOpen(f.socketPath.c_str(), &kind);
    FUZZ_CHECK(link != 0 && kind == LINK_PIPE, "cannot connect to the link socket");
    TestStream peer = f.server.accept(10000);
    FUZZ_CHECK(peer.valid(), "the link socket was not accepted");
    FUZZ_CHECK(peer.write(payload), "cannot send the payload");
    peer.close(); // the thread reads everything, then the end of the stream
    g_link.port.attach(link, kind);

    Thread receiver(RECEIVE_STACK_SIZE, [link] { ReceiveThread(link, g_link.openCount); });
    FUZZ_CHECK(receiver.valid(), "cannot start the receive thread");
    // Served while the thread runs, as the display is: a sender may wait for the display to
    // catch up. The loop ends after UM_RECEIVEENDED, the thread's last post.
    RunMessageLoop();
    receiver.join();
    CollectReceived();
    g_link.port.close();
    LogClose();

    FUZZ_CHECK(g_received.receiveEnded == 1 && g_received.endedLast,
               "UM_RECEIVEENDED posted " + std::to_string(g_received.receiveEnded) +
                   " times, or not last");
    FUZZ_CHECK(g_link.receiveEnded.posted(), "the receive-ended event was not posted");
    switch (mode) {
    case CAPTURE_NONE: CheckDisplay(chunks, text, logged, f); break;
    case CAPTURE_MACRO: CheckMacro(chunks, startCount, logged, f); break;
    default: CheckDump(chunks, startFill, dumpBuffer, logged, f); break;
    }
    StringQueueClear(&g_link.captureQueue);
    g_link.captureText = nullptr;
    return 0;
}
