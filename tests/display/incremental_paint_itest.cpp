// The display window's incremental painting against a whole repaint of the same state, pixel
// for pixel, on the offscreen platform: whatever arrives and however it falls into frames, and
// whatever the mark does, the screen shows what the ring holds.
#include "display_fixture.h"
#include "display_window_fixture.h"

#include "core/display_messages.h"
#include "display/display_window.h"
#include "display/view_rows.h"
#include "platform/testing/test_pixels.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"
#include "settings/user_profile.h"
#include "tests/support/recording_window.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testkit;

// One thing that happens to the display: text as the receive thread or the engine hands it
// over, time for frames to pass, a key, or the pointer.
struct Step {
    enum Kind {
        Text,    // UM_APPENDTEXT, handled at once
        Batch,   // UM_APPENDBATCH of `pieces`, posted and served in turn
        Frames,  // every frame due is flushed and painted
        Wait,    // `ms` of the event loop: a frame tick may or may not fall in
        Key,     // a review key
        Review,  // UM_SETREVIEW with `value`
        Press,   // button 1 down at `row` (a y inside it)
        Move,    // pointer move to `row`, or to `y` when `row` is kNoRow
        Release, // button 1 up at `row`
        Tick,    // the auto-scroll timer
        Unmark,  // UM_UNMARK
        Compare, // the screen against a whole repaint
    };
    Kind kind = Compare;
    std::string text;
    std::vector<std::string> pieces;
    int32_t row = 0;
    int32_t y = 0;
    uint32_t value = 0;
};

constexpr int32_t kNoRow = INT32_MIN;
constexpr Msg kSentinel = MSG_USER + 999;

Step make(Step::Kind kind) {
    Step s;
    s.kind = kind;
    return s;
}
Step with_value(Step::Kind kind, uint32_t value) {
    Step s = make(kind);
    s.value = value;
    return s;
}
Step at_row(Step::Kind kind, int32_t row) {
    Step s = make(kind);
    s.row = row;
    return s;
}
Step text(std::string t) {
    Step s = make(Step::Text);
    s.text = std::move(t);
    return s;
}
Step batch(std::vector<std::string> pieces) {
    Step s = make(Step::Batch);
    s.pieces = std::move(pieces);
    return s;
}
Step frames() {
    return make(Step::Frames);
}
Step wait_ms(uint32_t ms) {
    return with_value(Step::Wait, ms);
}
Step key(uint32_t vk) {
    return with_value(Step::Key, vk);
}
Step review(bool on) {
    return with_value(Step::Review, on ? 1u : 0u);
}
Step press(int32_t row) {
    return at_row(Step::Press, row);
}
Step move_to(int32_t row) {
    return at_row(Step::Move, row);
}
// A pointer y outside the window: below its bottom edge (negative), or above its top.
Step move_y(int32_t y) {
    Step s = at_row(Step::Move, kNoRow);
    s.y = y;
    return s;
}
Step release(int32_t row) {
    return at_row(Step::Release, row);
}
Step tick() {
    return make(Step::Tick);
}
Step unmark() {
    return make(Step::Unmark);
}
Step compare() {
    return make(Step::Compare);
}

void add_lines(std::vector<Step> &steps, int n, const std::string &prefix) {
    for (int i = 0; i < n; ++i)
        steps.push_back(text(prefix + std::to_string(i) + "\n"));
}

// A debugger session as a serial line delivers it: pieces of 1 to 11 bytes (about a
// millisecond each at 115200 bit/s), with frames falling between them at random.
std::vector<Step> serial_rate(uint32_t seed) {
    std::string session;
    for (int i = 0; i < 40; ++i) {
        session += "## ";
        session += i % 3 ? "db 30:" + std::to_string(1000 + i) : "r";
        session += "\n";
        for (int k = 0; k < 3; ++k)
            session += "0030:0000" + std::to_string(1000 + 16 * k) +
                       " 00 01 02 03 04 05 06 07-08 09 0a 0b 0c 0d 0e 0f  ................\n";
    }
    session += "## ";
    std::mt19937 rng(seed);
    std::vector<Step> steps;
    for (size_t at = 0; at < session.size();) {
        size_t n = std::min<size_t>(1 + rng() % 11, session.size() - at);
        steps.push_back(text(session.substr(at, n)));
        at += n;
        switch (rng() % 8) {
        case 0: steps.push_back(frames()); break;
        case 1: steps.push_back(wait_ms(1 + rng() % 20)); break;
        default: break;
        }
    }
    steps.push_back(frames());
    steps.push_back(compare());
    return steps;
}

// The prompt, then the echo of a command and its answer arriving in one burst, again and
// again, the bursts cut differently each time.
std::vector<Step> prompt_echo_answer() {
    std::vector<Step> steps;
    for (int i = 0; i < 12; ++i) {
        steps.push_back(text("prompt> "));
        steps.push_back(frames());
        std::string burst = "echoed-command-" + std::to_string(i) + "\n";
        for (int k = 0; k < i % 4 + 1; ++k)
            burst += "answer " + std::to_string(k) + "\n";
        if (i % 2) {
            steps.push_back(text(burst));
        } else {
            std::vector<std::string> pieces;
            for (size_t at = 0; at < burst.size();) {
                size_t lf = burst.find('\n', at);
                pieces.push_back(burst.substr(at, lf + 1 - at));
                at = lf + 1;
            }
            steps.push_back(batch(pieces));
        }
        steps.push_back(frames());
        steps.push_back(compare());
    }
    return steps;
}

struct Case {
    const char *name;
    std::function<std::vector<Step>()> steps;
};

const Case kCases[] = {
    {"a prompt, then its echo and two answer lines in one frame",
     [] {
         return std::vector<Step>{text("prompt> "),   frames(),           text("echoed-command\n"),
                                  text("answer 1\n"), text("answer 2\n"), frames(),
                                  compare()};
     }},
    {"serial-rate pieces with frames between them", [] { return serial_rate(1); }},
    {"serial-rate pieces, other cuts", [] { return serial_rate(7); }},
    {"prompt, echo and answer bursts", prompt_echo_answer},
    {"a line joined across frames, with backspaces",
     [] {
         return std::vector<Step>{text("abc"),        frames(), text("def"), wait_ms(5),
                                  text("x\b\bghi"),   frames(), compare(),   text("\n"),
                                  text("next"),       frames(), text("\b"),  frames(),
                                  text(" line\nend"), frames(), compare()};
     }},
    {"more lines in one frame than the window has rows",
     [] {
         std::vector<Step> s{text("start> "), frames()};
         add_lines(s, 100, "line ");
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"a flood beyond the ring while reviewing",
     [] {
         std::vector<Step> s;
         add_lines(s, 300, "before ");
         s.push_back(frames());
         s.push_back(key(VK_PAGEUP));
         s.push_back(key(VK_PAGEUP));
         s.push_back(frames());
         s.push_back(compare());
         for (int chunk = 0; chunk < 12; ++chunk) {
             std::vector<std::string> pieces;
             for (int i = 0; i < 1000; ++i)
                 pieces.push_back("flood " + std::to_string(chunk * 1000 + i) + "\n");
             s.push_back(batch(pieces));
             if (chunk % 3 == 2) {
                 s.push_back(frames());
                 s.push_back(compare());
             }
         }
         s.push_back(key(VK_PAGEUP));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(key(VK_PAGEDOWN));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"review mode on the newest line while it grows",
     [] {
         std::vector<Step> s;
         add_lines(s, 40, "old ");
         s.push_back(text("prompt> "));
         s.push_back(frames());
         s.push_back(review(true));
         s.push_back(text("echoed-command"));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(text("\nanswer\n"));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(review(false));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"a mark grown past skipped rows, shrunk, restarted and removed",
     [] {
         std::vector<Step> s;
         add_lines(s, 60, "line ");
         s.push_back(frames());
         s.push_back(press(5));
         s.push_back(move_to(9)); // rows 6 to 8 are never under the pointer
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(move_to(2)); // across the anchor: rows 6 to 9 leave the mark
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(release(3)); // the release ends elsewhere than the last move
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(press(20)); // a new mark: the old one goes
         s.push_back(release(22));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(unmark());
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"a mark while output keeps arriving",
     [] {
         std::vector<Step> s;
         add_lines(s, 50, "line ");
         s.push_back(frames());
         s.push_back(press(4));
         add_lines(s, 3, "more ");
         s.push_back(move_to(7));
         add_lines(s, 2, "again ");
         s.push_back(text("partial"));
         s.push_back(release(1));
         s.push_back(frames());
         s.push_back(compare());
         add_lines(s, 5, "after ");
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"a mark auto-scrolled above and below the window",
     [] {
         std::vector<Step> s;
         add_lines(s, 100, "line ");
         s.push_back(frames());
         s.push_back(press(27));
         s.push_back(move_y(1 << 20)); // above the top: the view moves back a line per tick
         for (int i = 0; i < 4; ++i)
             s.push_back(tick());
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(move_y(-3)); // below the bottom: forward again
         for (int i = 0; i < 2; ++i)
             s.push_back(tick());
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(release(10));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
};

class IncrementalPaint : public DisplayWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        // Twenty rows and a part of one: the strip above the top row takes part too.
        const int32_t height = 20 * h_ + h_ / 2;
        SetWindowRect(w_, 0, 0, 600, height);
        ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.clientRect.top == height; }, 30000));
        settle();
    }

    // Every message posted so far is served, every frame that is due flushed and everything
    // invalidated painted.
    void settle() {
        bool served = false;
        const auto kept = s_host->client().hook;
        s_host->client().hook = [&](const Posted &p) {
            served = served || p.msg == kSentinel;
            if (kept)
                kept(p);
        };
        PostMsg(s_host->client(), kSentinel);
        const bool done = ProcessEventsUntil([&] { return served; }, 30000);
        s_host->client().hook = kept;
        ASSERT_TRUE(done);
        ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.repaintTimerOn == 0; }, 30000));
        UpdateWindow(w_);
    }

    int32_t y_of(int32_t row) const { return row * h_ + h_ / 2; }

    void run(const Step &s) {
        switch (s.kind) {
        case Step::Text: ASSERT_TRUE(SendAppendText(w_, HeapText(s.text))); break;
        case Step::Batch: {
            auto b = std::make_unique<AppendBatch>();
            for (const std::string &p : s.pieces)
                b->add(p);
            ASSERT_TRUE(PostAppendBatch(w_, std::move(b)));
            break;
        }
        case Step::Frames: settle(); break;
        case Step::Wait: ProcessEvents(int(s.value)); break;
        case Step::Key: SendMsg(w_, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(s.value, 0)); break;
        case Step::Review: SendSetReview(w_, s.value != 0); break;
        case Step::Press: SendMsg(w_, MSG_BUTTON1DOWN, 5, FromInt(y_of(s.row))); break;
        case Step::Move:
            SendMsg(w_, MSG_MOUSEMOVE, 5,
                    FromInt(s.row == kNoRow ? (s.y > 0 ? d_->view.clientRect.top + 3 : s.y)
                                            : y_of(s.row)));
            break;
        case Step::Release: SendMsg(w_, MSG_BUTTON1UP, 5, FromInt(y_of(s.row))); break;
        case Step::Tick:
            SendMsg(w_, MSG_TIMER, TID_AUTOSCROLL);
            ProcessEvents(2); // the tick posts a pointer move
            break;
        case Step::Unmark: SendUnmark(w_); break;
        case Step::Compare: compare_screen(); break;
        }
    }

    // The screen against a whole repaint; the first row that differs is named by the line
    // the ring holds for it.
    void compare_screen() {
        ++compares_;
        WindowPixels shown, full;
        ASSERT_TRUE(ShownPixels(w_, &shown));
        ASSERT_TRUE(RepaintedPixels(w_, &full));
        ASSERT_EQ(shown.width, full.width);
        ASSERT_EQ(shown.height, full.height);
        bool inked = false;
        const uint32_t background = d_->fonts.textBundle.backColor & 0xFFFFFF;
        for (uint32_t p : full.rgb)
            inked = inked || p != background;
        EXPECT_TRUE(inked) << "the repaint draws text, so the comparison means something";
        for (int32_t y = 0; y < shown.height; ++y)
            for (int32_t x = 0; x < shown.width; ++x)
                if (shown.at(x, y) != full.at(x, y)) {
                    const int32_t row = (shown.height - 1 - y) / h_;
                    const char *line = d_->ring.line(SlotMinus(painted_bottom(), uint32_t(row)));
                    ADD_FAILURE() << "compare " << compares_ << ": pixel (" << x << ", " << y
                                  << ") of row " << row << " differs from a whole repaint; "
                                  << "the ring holds \"" << (line ? line : "<none>") << "\" there";
                    return;
                }
    }

    // The slot drawn on the screen's lowest row: the view of the last flush, which the rows
    // appended since have not moved yet (far fewer of them here than the window has rows).
    uint32_t painted_bottom() const { return SlotMinus(d_->view.bottom, d_->view.pendingRows); }

    int compares_ = 0;
};

TEST_F(IncrementalPaint, ArrivalPatternsAndMarksMatchAWholeRepaint) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        compares_ = 0;
        SendSetReview(w_, false);
        SendUnmark(w_);
        SendEraseAll(w_);
        settle();
        for (const Step &s : c.steps()) {
            run(s);
            if (HasFatalFailure())
                return;
        }
        if (d_->marks.dragging)
            SendMsg(w_, MSG_BUTTON1UP, 5, FromInt(y_of(0)));
        EXPECT_GT(compares_, 0);
    }
}

// The same in the dark theme and in a larger font (as zoom sets it): the mark and the
// found line's colours and the rows' height change nothing of what is repainted where.
TEST_F(IncrementalPaint, EveryLookMatchesAWholeRepaint) {
    struct Look {
        const char *name;
        bool dark;
        int32_t points;
    };
    const Look looks[] = {{"dark", true, 10}, {"zoomed", false, 16}};
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        SendSetTheme(w_, look.dark);
        ASSERT_TRUE(SendSetFontSize(w_, look.points));
        h_ = RowHeight(d_->fonts);
        const int32_t height = 20 * h_ + h_ / 2;
        SetWindowRect(w_, 0, 0, 600, height);
        ASSERT_TRUE(ProcessEventsUntil([&] { return d_->view.clientRect.top == height; }, 30000));
        for (const Case &c : kCases) {
            SCOPED_TRACE(c.name);
            compares_ = 0;
            SendSetReview(w_, false);
            SendUnmark(w_);
            SendEraseAll(w_);
            settle();
            for (const Step &s : c.steps()) {
                run(s);
                if (HasFatalFailure())
                    return;
            }
            if (d_->marks.dragging)
                SendMsg(w_, MSG_BUTTON1UP, 5, FromInt(y_of(0)));
            EXPECT_GT(compares_, 0);
        }
    }
}

// Button 2 types the word the screen shows under the pointer, and button 1 marks that line,
// also when lines arrived after the last frame was painted.
TEST_F(IncrementalPaint, ClicksAndPressesActOnTheViewThatIsPainted) {
    std::vector<std::string> words;
    const auto record_words = [&](const Posted &p) {
        if (p.msg == MSG_CONTROL && ControlId(p.mp1) == ID_DISPLAY &&
            ControlCode(p.mp1) == DN_WORDSTART)
            words.emplace_back();
        else if (p.msg == MSG_CONTROL && ControlId(p.mp1) == ID_DISPLAY &&
                 ControlCode(p.mp1) == DN_WORDCHAR && !words.empty())
            words.back() += char(p.mp2);
    };
    s_host->client().hook = record_words;
    for (int i = 0; i < 40; ++i)
        run(text("first" + std::to_string(i) + " tail\n"));
    settle();
    for (int i = 0; i < 5; ++i)
        run(text("later" + std::to_string(i) + " tail\n"));
    // No frame has passed: the click comes while these lines wait for the next one.
    SendMsg(w_, MSG_BUTTON2DOWN, FromInt(2), FromInt(y_of(3)));
    ASSERT_EQ(words.size(), 1u);
    const char *shownLine = d_->ring.line(SlotMinus(painted_bottom(), 3));
    ASSERT_NE(shownLine, nullptr);
    EXPECT_EQ(words[0], std::string(shownLine).substr(0, std::string(shownLine).find(' ')));
    compare_screen();

    for (int i = 0; i < 4; ++i)
        run(text("newer" + std::to_string(i) + " tail\n"));
    run(press(6));
    EXPECT_EQ(d_->marks.anchor, SlotMinus(painted_bottom(), 6));
    run(release(6));
    s_host->client().hook = nullptr;
    settle();
    compare_screen();
}

} // namespace
