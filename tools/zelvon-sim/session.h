// One served connection: prompt, echo, line editing, pager, XON/XOFF, break-in and the flood.
#pragma once

#include "tools/zelvon-sim/dialect.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// What every connection of a run is served with.
struct SessionOptions {
    const Dialect *dialect = &kClassicDialect;
    std::string prompt;
    int slowMs = 0;     // a wait before every row of a dump
    int stallRows = -1; // with stallMs: a classic dump waits once more before this row
    int stallMs = 0;
    int recordFd = -1; // when open, gets every byte received
};

// Ends every session and listener at its next look; safe in a signal handler.
void RequestStop();
bool StopRequested();

class Session {
  public:
    Session(int fd, const SessionOptions &options);

    // Greets and serves until the peer goes away (false) or a stop is asked for (true).
    bool run();

    // What a dialect's command answers with: text at once, a row of a dump after the wait
    // of --slow and `extraMs` more, or lines through the pager and then the prompt.
    void say(std::string text) { queue(std::move(text)); }
    void row(std::string text, int extraMs = 0) {
        queue(std::move(text), options_.slowMs + extraMs);
    }
    void page(std::vector<std::string> lines);
    void setPageLines(size_t lines) { pageLines_ = lines; }
    bool styled() const { return styled_; }
    void setStyled(bool styled) { styled_ = styled; }
    const SessionOptions &options() const { return options_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Item {
        std::string text;
        int delayMs = 0; // pause before this item goes out
    };

    void queue(std::string text, int delayMs = 0);
    bool receive();
    void take(unsigned char c);
    void echo(size_t before, const std::string &plain);
    void pagerKey(unsigned char c);
    void breakIn();
    void execute(const std::string &text);
    void flood(const std::string &args);
    void refill();
    bool send();

    int fd_;
    const SessionOptions &options_;
    const Dialect &dialect_;
    std::string line_;
    std::deque<Item> out_;
    size_t outPos_ = 0;
    Clock::time_point readyAt_ = Clock::now();
    bool paused_ = false;
    // The pager: the lines a page holds (0: no pager) and the lines it holds back.
    size_t pageLines_;
    std::vector<std::string> paged_;
    bool styled_;
    uint64_t floodLeft_ = 0, floodNext_ = 1;
    bool floodPrompt_ = false;
};
