// The recording stand-in window of the tests.
#include "tests/support/recording_window.h"

#include "core/display_messages.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"

#include <cstdlib>

namespace testkit {

// Stores what reaches a window so that a test can ask about it later. The window word ties the two
// together: the constructors put the object's address there, RECORDINGPROC reads it back and
// passes user messages and input to take(), and the destructor clears it. take() sorts appended
// text from other messages and fills one Record, guarded by mutex_ because the window may be
// served by a thread other than the test's. The waiting functions pump the user-interface thread
// and look at that same Record between events.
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
    // The id reaches only an ordinary window; an object window is made without one.
    window_ = onThisThread ? CreateObjectWindow(kClass, 0) : CreateWindow(kClass, 0, 0, id, 0);
    SetWindowWord(window_, reinterpret_cast<uintptr_t>(this));
}

RecordingWindow::RecordingWindow(Adopt, Window w) : window_(w), owned_(false) {
    SetWindowWord(window_, reinterpret_cast<uintptr_t>(this));
}

RecordingWindow::~RecordingWindow() {
    // Cleared before the window goes, so a late message finds no object and gets the default
    // handling. It also means that onDestroy does not run for a window destroyed here, only for
    // one destroyed by someone else while this object lives.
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
    // The client object writes to its window's word as it ends, so it has to go while the frame,
    // and the client window with it, still exists.
    client_.reset();
    DestroyWindow(frame_);
}

MsgResult RecordingWindow::RECORDINGPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    auto *self = reinterpret_cast<RecordingWindow *>(GetWindowWord(w));
    if (msg == MSG_DESTROY && self && self->onDestroy)
        self->onDestroy();
    const bool input =
        msg == MSG_KEY || msg == MSG_COMMAND || msg == MSG_CONTROL || msg == MSG_TIMER;
    // Input is recorded in place of its default handling; other system messages get the default
    // handling and leave no trace in the record.
    if (!self || (msg < MSG_USER && !input))
        return DefaultProc(w, msg, mp1, mp2);
    return self->take(msg, mp1, mp2);
}

// The batch's colours and stamps, joined to those of the text before it; its faults noted.
void RecordingWindow::note_batch(const AppendBatch &batch) {
    // Both are taken before take() adds the batch's text, and the batch's own offsets are moved by
    // them: with 10 characters already shown, a change at 3 is stored as 13.
    const size_t base = record_.shown.size(), firstPiece = record_.pieces.size();
    auto color = [&](size_t at, TextAttr a) {
        std::vector<AttrChange> &colors = record_.colors;
        const TextAttr now = colors.empty() ? TextAttr{} : colors.back().attr;
        if (a == now)
            return;
        // Two changes at one offset leave a single entry, or none when the second restores what
        // held before: red at 5 followed by plain at 5, after plain text, removes the entry again.
        if (!colors.empty() && colors.back().offset == at) {
            colors.back().attr = a;
            if (a == (colors.size() > 1 ? colors[colors.size() - 2].attr : TextAttr{}))
                colors.pop_back();
            return;
        }
        colors.push_back({uint32_t(at), a});
    };
    color(base, batch.startAttr);
    uint32_t last = 0;
    for (const AttrChange &c : batch.changes) {
        // An equal offset is allowed, but one at the very end is a fault: in a text of 5 bytes the
        // last valid offset is 4. A faulty change is noted and still applied.
        if (c.offset < last || c.offset >= batch.text.size())
            record_.batchFaults.push_back("change at " + std::to_string(c.offset) + " after " +
                                          std::to_string(last) + " in a text of " +
                                          std::to_string(batch.text.size()));
        last = c.offset;
        color(base + c.offset, c.attr);
    }
    size_t before = 0;
    // Stamped pieces must strictly ascend, so piece 4 named twice is a fault the second time. The
    // range is tested first because piece(p) is only asked for an index that exists.
    for (uint32_t p : batch.stamped) {
        if (p >= batch.pieceCount() || p < before)
            record_.batchFaults.push_back("stamped piece " + std::to_string(p));
        else if (batch.piece(p).size() < LINE_STAMP_BYTES || batch.piece(p)[0] != '[')
            record_.batchFaults.push_back("stamped piece without a stamp: " +
                                          std::string(batch.piece(p)));
        before = p + 1;
        record_.stamped.push_back(firstPiece + p);
    }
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
        // Declared after the batch, so the lock is released before the batch is destroyed.
        std::lock_guard lock(mutex_);
        note_batch(*batch);
        size_t piece = 0;
        // A batch its sender made itself, without reads, counts as one read.
        std::vector<uint32_t> reads = batch->readEnds;
        // Read ends {2, 5} with 5 pieces give groups of 2 and 3; with 7 pieces the end 7 is added
        // and the last two form a third group.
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
        // Taken before `shown` grows, so it is the offset at which this text begins.
        record_.textsAt.push_back(record_.shown.size());
        record_.pieces.push_back(piece);
        record_.shown += piece;
        return 1;
    }
    {
        // The lock ends with this block: `answer` may then read the record, which would deadlock
        // on a mutex already held.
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

void RecordingWindow::clear(bool fresh) {
    std::lock_guard lock(mutex_);
    // Worked out before the record is emptied. After "abc" the line is open, after "abc\n" it is
    // not, and with nothing shown since the last clear the earlier answer is kept.
    const bool open =
        !fresh && (record_.shown.empty() ? record_.openAtStart : record_.shown.back() != '\n');
    record_ = Record();
    record_.openAtStart = open;
}

bool RecordingWindow::waitUntil(const std::function<bool(const Record &)> &done,
                                int limitMs) const {
    // `done` runs with the mutex held, so it must use the Record it is given and not call count()
    // or shown() on this window.
    return ProcessEventsUntil([&] { return read(done); }, limitMs);
}

// Messages that arrived since the last clear() count too, so the wait can end at once.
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
