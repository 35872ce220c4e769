// One served connection: prompt, echo, line editing, pager, XON/XOFF, break-in and the flood.
#include "tools/zelvon-sim/session.h"

#include "tools/zelvon-sim/command_words.h"
#include "tools/zelvon-sim/dump_rows.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

// A signal handler writes this flag, so it is a volatile sig_atomic_t, the type such a handler may
// set; run() looks at it once per turn of its loop.
volatile std::sig_atomic_t g_stop = 0;

constexpr size_t kMaxLine = 512;
constexpr uint64_t kMaxFlood = 100000000;
constexpr size_t kFloodBatchBytes = 64 * 1024;

} // namespace

void RequestStop() {
    g_stop = 1;
}

bool StopRequested() {
    return g_stop != 0;
}

Session::Session(int fd, const SessionOptions &options)
    : fd_(fd), options_(options), dialect_(*options.dialect), pageLines_(dialect_.pager.pageLines),
      styled_(dialect_.styled) {}

// Serves the link until a stop is requested (true) or the link ends or fails (false). Each turn
// makes flood text if the queue is empty, waits in poll, takes input and then sends output.
bool Session::run() {
    if (*dialect_.greeting)
        queue(dialect_.greeting);
    queue(options_.prompt);
    while (!StopRequested()) {
        refill();
        bool ready = !paused_ && !out_.empty() && Clock::now() >= readyAt_;
        // The cap of half a second bounds the wait when a stop arrives just before poll and so
        // does not interrupt it.
        int timeout = 500;
        // The cast drops fractions of a millisecond, so one is added: with 0.4 ms left the timeout
        // is 1, not 0, and the loop does not spin.
        if (!paused_ && !out_.empty() && !ready)
            timeout =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(readyAt_ - Clock::now())
                        .count()) +
                1;
        // POLLOUT is asked for only when something may be sent now; a writable link would
        // otherwise end every poll at once during a pause or a delay.
        pollfd p{fd_, short(POLLIN | (ready ? POLLOUT : 0)), 0};
        int rc = ::poll(&p, 1, timeout);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return false;
        // Input is read before a hangup is looked at, so bytes sent just before the other end
        // closed are still taken.
        if (p.revents & POLLIN) {
            if (!receive())
                return false;
        } else if (p.revents & (POLLHUP | POLLERR)) {
            return false;
        }
        if ((p.revents & POLLOUT) && !send())
            return false;
    }
    return true;
}

// A delay runs from the moment an item reaches the front: here if the queue is empty, otherwise in
// send() once the item before it is written.
void Session::queue(std::string text, int delayMs) {
    if (out_.empty())
        readyAt_ = Clock::now() + std::chrono::milliseconds(delayMs);
    out_.push_back({std::move(text), delayMs});
}

bool Session::receive() {
    char buf[4096];
    ssize_t got = ::read(fd_, buf, sizeof buf);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (got <= 0)
        return false;
    // The record gets the raw input, control bytes and pager keys included, before any of it is
    // acted on.
    if (options_.recordFd >= 0) [[maybe_unused]]
        ssize_t w = ::write(options_.recordFd, buf, size_t(got));
    for (ssize_t i = 0; i < got; ++i)
        take(static_cast<unsigned char>(buf[i]));
    return true;
}

void Session::take(unsigned char c) {
    // While lines wait, each key belongs to the pager, except Ctrl-C, XON and XOFF, which keep
    // their meaning.
    if (!paged_.empty() && c != 0x03 && c != 0x11 && c != 0x13) {
        pagerKey(c);
        return;
    }
    switch (c) {
    case 0x13: paused_ = true; return;
    case 0x11:
        paused_ = false;
        // Resuming also drops what was left of the front item's delay.
        readyAt_ = Clock::now();
        return;
    case 0x03: breakIn(); return;
    case '\r':
        queue("\r\n");
        execute(line_);
        line_.clear();
        return;
    case '\b':
    case 0x7f:
        if (!line_.empty()) {
            // The length before the edit is what the screen still shows, and a redraw has to step
            // back over exactly that much.
            const size_t before = line_.size();
            line_.pop_back();
            echo(before, "\b \b");
        }
        return;
    default:
        // Bytes beyond ASCII echo too, as a terminal's line discipline echoes UTF-8 text.
        if (c >= 0x20 && c != 0x7f && line_.size() < kMaxLine) {
            const size_t before = line_.size();
            line_.push_back(char(c));
            echo(before, std::string(1, char(c)));
        }
        return;
    }
}

// A redrawing echo takes the cursor back over what the line showed, writes the line and
// erases to its end.
void Session::echo(size_t before, const std::string &plain) {
    if (!dialect_.redrawEcho) {
        queue(plain);
        return;
    }
    // With "x" shown and "p" typed, this goes one column left and writes "xp". After a backspace
    // the line is shorter, and the final erase removes the leftover character.
    std::string redraw;
    for (size_t i = 0; i < before; ++i)
        redraw += "\033[D";
    queue(redraw + line_ + "\033[K");
}

// The lines after the first page wait for a key.
void Session::page(std::vector<std::string> lines) {
    // One line of the page is kept for the pager's prompt: 24 lines show 23 rows. Zero means no
    // limit, so nothing is held back.
    const size_t page = pageLines_ == 0 ? SIZE_MAX : pageLines_ - 1;
    size_t i = 0;
    for (; i < lines.size() && i < page; ++i)
        row(lines[i]);
    paged_.assign(lines.begin() + long(i), lines.end());
    queue(paged_.empty() ? options_.prompt : dialect_.pager.prompt);
}

// Of 30 rows on a 24-line page, 23 are out and 7 wait: a Line step shows one and leaves 6, a Page
// step shows all 7 and ends with the main prompt.
void Session::pagerKey(unsigned char c) {
    const auto key = std::find_if(dialect_.pager.keys.begin(), dialect_.pager.keys.end(),
                                  [c](const PagerKey &k) { return k.key == c; });
    if (key == dialect_.pager.keys.end())
        return; // the pager still waits
    size_t take = pageLines_ > 1 ? pageLines_ - 1 : 1;
    switch (key->step) {
    case PagerStep::Quit:
        paged_.clear();
        queue(dialect_.pager.quitReply + options_.prompt);
        return;
    case PagerStep::Line: take = 1; break;
    case PagerStep::Page: break;
    case PagerStep::Rest: take = paged_.size(); break;
    }
    queue("\r\n");
    std::vector<std::string> rest(std::move(paged_));
    // A moved-from vector has no promised content, and take() tells by paged_ being empty that the
    // pager is done.
    paged_.clear();
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i == take) {
            paged_.assign(rest.begin() + long(i), rest.end());
            queue(dialect_.pager.prompt);
            return;
        }
        row(rest[i]);
    }
    queue(options_.prompt);
}

// Drops unsent output and the rest of a flood, and lifts a pause so that the message can go out.
// outPos_ counts into the front item, so it is reset with the queue.
void Session::breakIn() {
    out_.clear();
    outPos_ = 0;
    floodLeft_ = 0;
    floodPrompt_ = false;
    line_.clear();
    paused_ = false;
    queue("\r\nBreak-in: debugger entered at 0158:fff0a2c4\r\n" + options_.prompt);
}

void Session::execute(const std::string &text) {
    size_t b = text.find_first_not_of(' ');
    std::string cmd, rest;
    if (b != std::string::npos) {
        size_t e = text.find(' ', b);
        cmd = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
        if (e != std::string::npos)
            rest = text.substr(e);
    }
    // Only the command word is folded; arguments keep their case.
    if (dialect_.foldCase)
        for (auto &ch : cmd)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (cmd == "flood") {
        flood(rest);
        return; // the prompt follows the last line
    }
    // A command returns true to get the prompt from here, and false when it has queued one itself,
    // as page() does.
    if (!cmd.empty() && !dialect_.command(*this, cmd, Words(rest)))
        return; // the command ends with a prompt of its own
    queue(options_.prompt);
}

void Session::flood(const std::string &args) {
    auto w = Words(args);
    char *end = nullptr;
    unsigned long long n = w.empty() ? 0 : std::strtoull(w[0].c_str(), &end, 10);
    // The empty check comes first because end is set only when there is a word to parse. "12x"
    // fails on the leftover x, and "-1" wraps to a huge value above the limit.
    if (w.empty() || *end || n > kMaxFlood) {
        queue("Syntax error: flood needs a count up to 100000000\r\n" + options_.prompt);
        return;
    }
    floodLeft_ = n;
    floodNext_ = 1;
    floodPrompt_ = true;
}

// Flood lines are made only as the link takes them, so XOFF and Ctrl-C act at once.
void Session::refill() {
    // floodPrompt_ stays set until the last batch has left the queue, so the prompt follows the
    // final line; "flood 0" gives just the prompt.
    if (!out_.empty() || !floodPrompt_)
        return;
    if (floodLeft_ == 0) {
        floodPrompt_ = false;
        queue(options_.prompt);
        return;
    }
    std::string batch;
    while (floodLeft_ > 0 && batch.size() < kFloodBatchBytes) {
        uint64_t i = floodNext_++;
        --floodLeft_;
        // 60 to 80 characters before the line end.
        std::string line = Format("%08llu flood line of the simulated debugger ",
                                  static_cast<unsigned long long>(i));
        size_t want = 60 + size_t(i % 21);
        while (line.size() < want)
            line.push_back(char('a' + (line.size() % 26)));
        batch += line + "\r\n";
    }
    queue(std::move(batch));
}

bool Session::send() {
    // The pause and the delay are tested again for each item, since input handled after poll was
    // set up may have changed them.
    while (!out_.empty() && !paused_ && Clock::now() >= readyAt_) {
        Item &it = out_.front();
        ssize_t put = ::write(fd_, it.text.data() + outPos_, it.text.size() - outPos_);
        if (put < 0 && (errno == EINTR || errno == EAGAIN))
            return true;
        if (put <= 0)
            return false;
        outPos_ += size_t(put);
        // After a partial write outPos_ keeps the place, and the rest goes out when the link is
        // next writable.
        if (outPos_ < it.text.size())
            return true;
        out_.pop_front();
        outPos_ = 0;
        if (!out_.empty())
            readyAt_ = Clock::now() + std::chrono::milliseconds(out_.front().delayMs);
    }
    return true;
}
