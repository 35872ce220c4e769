// The recording stand-in window of the tests.
#include "tests/support/recording_window.h"

#include "core/display_messages.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

#include <cstdlib>

namespace testkit {

static constexpr const char *kClass = "ZelvonTestRecordingWindow";

size_t Record::count(Msg m) const {
    size_t n = 0;
    for (const Posted &p : posted)
        n += p.msg == m;
    return n;
}

RecordingWindow::RecordingWindow(uint32_t id, bool onThisThread) {
    static bool registered = RegisterWindowClass(kClass, RECORDINGPROC);
    (void)registered;
    window_ = onThisThread ? CreateObjectWindow(kClass, 0) : CreateWindow(kClass, 0, 0, id, 0);
    SetWindowWord(window_, reinterpret_cast<uintptr_t>(this));
}

RecordingWindow::RecordingWindow(Adopt, Window w) : window_(w), owned_(false) {
    SetWindowWord(window_, reinterpret_cast<uintptr_t>(this));
}

RecordingWindow::~RecordingWindow() {
    SetWindowWord(window_, 0);
    if (owned_)
        DestroyWindow(window_);
}

RecordingFrame::RecordingFrame(int32_t width, int32_t height, uint32_t menuId) {
    static bool registered = RegisterWindowClass(kClass, RecordingWindow::RECORDINGPROC);
    (void)registered;
    Window client = 0;
    frame_ = CreateStdFrame(kClass, menuId, "test", &client);
    client_ = std::make_unique<RecordingWindow>(RecordingWindow::Adopt{}, client);
    ShowFrameAt(frame_, 0, 0, width, height);
}

RecordingFrame::~RecordingFrame() {
    client_.reset();
    DestroyWindow(frame_);
}

MsgResult RecordingWindow::RECORDINGPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    auto *self = reinterpret_cast<RecordingWindow *>(GetWindowWord(w));
    if (msg == MSG_DESTROY && self && self->onDestroy)
        self->onDestroy();
    const bool input =
        msg == MSG_KEY || msg == MSG_COMMAND || msg == MSG_CONTROL || msg == MSG_TIMER;
    if (!self || (msg < MSG_USER && !input))
        return DefaultProc(w, msg, mp1, mp2);
    return self->take(msg, mp1, mp2);
}

MsgResult RecordingWindow::take(Msg msg, MsgParam mp1, MsgParam mp2) {
    const Posted p{msg, mp1, mp2};
    if (hook)
        hook(p);
    // Text is taken over as the display takes it: the strings are freed here.
    if (msg == UM_APPENDBATCH) {
        // Destroyed at the end, which returns the sender's credit.
        std::unique_ptr<AppendBatch> batch = TakeAppendBatch(mp1, mp2);
        if (!batch)
            return 1;
        std::lock_guard lock(mutex_);
        size_t piece = 0;
        // A batch its sender made itself, without reads, counts as one read.
        std::vector<uint32_t> reads = batch->readEnds;
        if (reads.empty() || reads.back() != batch->pieceCount())
            reads.push_back(uint32_t(batch->pieceCount()));
        for (uint32_t end : reads) {
            std::vector<std::string> &pieces = record_.batches.emplace_back();
            for (; piece < end; ++piece) {
                const std::string text(batch->piece(piece));
                pieces.push_back(text);
                record_.pieces.push_back(text);
                record_.shown += text;
            }
        }
        ++record_.appendPosts;
        return 1;
    }
    if (msg == UM_APPENDTEXT) {
        const OwnedText text = TakeAppendText(mp1);
        std::lock_guard lock(mutex_);
        const std::string piece = text ? text.get() : "";
        record_.texts.push_back(piece);
        record_.pieces.push_back(piece);
        record_.shown += piece;
        return 1;
    }
    {
        std::lock_guard lock(mutex_);
        record_.posted.push_back(p);
    }
    return answer ? answer(p) : 1;
}

Record RecordingWindow::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

std::vector<Posted> RecordingWindow::posted() const {
    std::lock_guard lock(mutex_);
    return record_.posted;
}

std::string RecordingWindow::shown() const {
    std::lock_guard lock(mutex_);
    return record_.shown;
}

size_t RecordingWindow::count(Msg m) const {
    std::lock_guard lock(mutex_);
    return record_.count(m);
}

Posted RecordingWindow::last(Msg m) const {
    std::lock_guard lock(mutex_);
    for (auto it = record_.posted.rbegin(); it != record_.posted.rend(); ++it)
        if (it->msg == m)
            return *it;
    return Posted{0, 0, 0};
}

void RecordingWindow::clear() {
    std::lock_guard lock(mutex_);
    record_ = Record();
}

bool RecordingWindow::waitUntil(const std::function<bool(const Record &)> &done,
                                int limitMs) const {
    return ProcessEventsUntil([&] { return read(done); }, limitMs);
}

bool RecordingWindow::waitFor(Msg m, size_t n, int limitMs) const {
    return waitUntil([&](const Record &r) { return r.count(m) >= n; }, limitMs);
}

bool RecordingWindow::waitForMessage(Msg m, MsgParam mp1, int limitMs) const {
    return waitUntil(
        [&](const Record &r) {
            for (const Posted &p : r.posted)
                if (p.msg == m && p.mp1 == mp1)
                    return true;
            return false;
        },
        limitMs);
}

bool WaitFor(const std::function<bool()> &done, int limitMs) {
    return ProcessEventsUntil(done, limitMs);
}

} // namespace testkit
