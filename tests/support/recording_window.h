// A stand-in window for tests: it records every user message it gets, from any thread, and the
// input the window system gives it (keys, commands, control notifications, timers); it takes
// appended text as the display window would, and lets a test wait for what it expects.
#pragma once

#include "core/text_attrs.h"
#include "platform/ui/window.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AppendBatch;

namespace testkit {

struct Posted {
    Msg msg;
    MsgParam mp1, mp2;
};

// What a recording window has been given so far.
struct Record {
    std::vector<Posted> posted; // every message recorded but appended text, in arrival order
    std::string shown;          // appended text (UM_APPENDTEXT, UM_APPENDBATCH) joined
    std::vector<std::string> pieces;
    // The pieces of each read that a UM_APPENDBATCH carried: a batch gathers the reads that
    // arrived while the display was busy (one its sender made itself counts as one read).
    std::vector<std::vector<std::string>> batches;
    // The colours of `shown` as the batches carried them: each change of the attribute, an
    // offset into `shown`, from plain text at its start.
    std::vector<AttrChange> colors;
    // The pieces that began a line with its stamp, as indices into `pieces`.
    std::vector<size_t> stamped;
    // What was wrong with a batch: changes out of order or beyond its text, stamped pieces out
    // of order or beyond its pieces, a stamped piece without a stamp.
    std::vector<std::string> batchFaults;
    size_t appendPosts = 0;         // UM_APPENDBATCH messages
    std::vector<std::string> texts; // each UM_APPENDTEXT string
    std::vector<size_t> textsAt;    // where in `shown` each began
    // Whether the newest line lacked its line feed when the record was last cleared: the
    // text shown before it goes on as a display's would.
    bool openAtStart = false;
    size_t count(Msg m) const;
};

class RecordingWindow {
  public:
    // A window of the user-interface thread with this id; with `onThisThread` an object
    // window served by the calling thread's own message queue instead.
    explicit RecordingWindow(uint32_t id = 0, bool onThisThread = false);
    // Takes over `w`, a window of the recording class made elsewhere (a frame's client);
    // it is left for its owner to destroy.
    struct Adopt {};
    RecordingWindow(Adopt, Window w);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow &) = delete;
    RecordingWindow &operator=(const RecordingWindow &) = delete;

    Window handle() const { return window_; }
    operator Window() const { return window_; }

    // Runs `look` on the record under its lock, so a long record need not be copied.
    template <typename Look> auto read(Look look) const {
        std::lock_guard lock(mutex_);
        return look(record_);
    }
    Record record() const;
    std::vector<Posted> posted() const;
    std::string shown() const;
    size_t count(Msg m) const;
    // The newest message `m`; a zero message when there is none.
    Posted last(Msg m) const;
    // Empties the record; the newest line goes on unfinished if it was, unless the display
    // is `fresh` (erased, or another test's).
    void clear(bool fresh = false);

    // Serves the user-interface thread until `done` holds for the record, at most limitMs.
    bool waitUntil(const std::function<bool(const Record &)> &done, int limitMs = 20000) const;
    // ... until `n` messages `m` have arrived.
    bool waitFor(Msg m, size_t n = 1, int limitMs = 20000) const;
    // ... until a message `m` with this mp1 has arrived.
    bool waitForMessage(Msg m, MsgParam mp1, int limitMs = 20000) const;

    // The result of each user message (1 unless set); called outside the lock, on the thread
    // that handles the message.
    std::function<MsgResult(const Posted &)> answer;
    // Called on the window's thread as the window is destroyed.
    std::function<void()> onDestroy;
    // Sees each message as it arrives, appended text too (its pointer is valid only during
    // the call), outside the lock and before the record has it.
    std::function<void(const Posted &)> hook;

  private:
    static MsgResult RECORDINGPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
    MsgResult take(Msg msg, MsgParam mp1, MsgParam mp2);
    void note_batch(const AppendBatch &batch);

    mutable std::mutex mutex_;
    Record record_;
    Window window_ = 0;
    bool owned_ = true;

    friend class RecordingFrame;
};

// A visible frame whose client is a recording window: a real parent for windows that need
// one, which hears their notifications. With a menu id the frame has that menu bar.
class RecordingFrame {
  public:
    explicit RecordingFrame(int32_t width = 800, int32_t height = 600, uint32_t menuId = 0);
    ~RecordingFrame();
    RecordingFrame(const RecordingFrame &) = delete;
    RecordingFrame &operator=(const RecordingFrame &) = delete;

    Window frame() const { return frame_; }
    RecordingWindow &client() { return *client_; }

  private:
    Window frame_ = 0;
    std::unique_ptr<RecordingWindow> client_;
};

// Serves the user-interface thread until `done` holds; the limit only bounds a failing test.
bool WaitFor(const std::function<bool()> &done, int limitMs = 20000);

} // namespace testkit
