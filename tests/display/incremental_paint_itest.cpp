// The display window's incremental painting against a whole repaint of the same state, pixel
// for pixel, on the offscreen platform: whatever arrives and however it falls into frames, and
// whatever the mark does, the screen shows what the ring holds.
#include "display_fixture.h"
#include "display_window_fixture.h"

#include "core/display_messages.h"
#include "core/palette.h"
#include "display/display_window.h"
#include "display/view_rows.h"
#include "platform/testing/test_pixels.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"
#include "settings/preferences.h"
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
        Resize,  // the window `value` pixels wide
    };
    Kind kind = Compare;
    std::string text;
    std::vector<std::string> pieces;
    // A batch's colours: its attribute at the first byte and its changes.
    TextAttr start;
    std::vector<AttrChange> changes;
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
Step resize(uint32_t width) {
    return with_value(Step::Resize, width);
}

// A batch of text in colours, as the receive side fills one: each part of `parts` in its
// attribute, the whole cut into pieces at its line feeds.
Step coloured(std::vector<std::pair<std::string, TextAttr>> parts) {
    Step s = make(Step::Batch);
    std::string all;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i == 0)
            s.start = parts[i].second;
        else
            s.changes.push_back({uint32_t(all.size()), parts[i].second});
        all += parts[i].first;
    }
    for (size_t at = 0; at < all.size();) {
        const size_t lf = all.find('\n', at);
        const size_t end = lf == std::string::npos ? all.size() : lf + 1;
        s.pieces.push_back(all.substr(at, end - at));
        at = end;
    }
    return s;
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
    // Accents above capitals and some descenders reach past the font's ascent and descent;
    // a row painted alone must still leave the rows around it as a whole repaint does.
    {"glyphs that reach beyond their row, changed in place and scrolled",
     [] {
         std::vector<Step> s;
         for (int i = 0; i < 6; ++i) {
             s.push_back(text("\xC2\xC5\xC9|_jgq()[]{}$@"));
             s.push_back(frames());
             s.push_back(text("\xC0\xD1_|\xC7\xE7 gyjq"));
             s.push_back(frames());
             s.push_back(text("\n"));
             s.push_back(frames());
         }
         s.push_back(compare());
         return s;
     }},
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
    virtual TextPrefs prefs() const { return kLinesAsBytes; }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDisplay(prefs()));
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
            b->startAttr = s.start;
            b->changes = s.changes;
            ASSERT_TRUE(PostAppendBatch(w_, std::move(b)));
            break;
        }
        case Step::Resize:
            SetWindowRect(w_, 0, 0, int32_t(s.value), d_->view.clientRect.top);
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return d_->view.clientRect.right == int32_t(s.value); }, 30000));
            break;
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
                    const int32_t row = (d_->view.clientRect.top - 1 - shown.windowRow(y)) / h_;
                    const char *line = d_->ring.line(SlotAtY(d_->view, row * h_));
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

// The same comparisons with the text as the defaults show it: UTF-8 characters in their cells
// (wide ones over two, marks on their base, what the font lacks from a fallback font), long
// lines wrapped over rows, colours, and carriage returns that overwrite the line.
TextAttr fg(uint32_t index, uint8_t flags = 0) {
    TextAttr a;
    a.fg = index;
    a.fgKind = COLOR_KIND_PALETTE;
    a.flags = flags;
    return a;
}
TextAttr on(TextAttr a, uint32_t rgb) {
    a.bg = rgb;
    a.bgKind = COLOR_KIND_RGB;
    return a;
}

// Bytes one at a time, as a line editor echoes what is typed: a character of two or three
// bytes arrives cut.
void add_bytes(std::vector<Step> &steps, const std::string &bytes, int framesEvery) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        steps.push_back(text(bytes.substr(i, 1)));
        if (framesEvery && i % size_t(framesEvery) == 0)
            steps.push_back(frames());
    }
}

std::string long_line(size_t n, char from = 'a') {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += i % 10 == 9 ? ' ' : char(from + i % 26);
    return s;
}

const Case kCellCases[] = {
    {"UTF-8 text, wide characters and marks, echoed byte by byte",
     [] {
         std::vector<Step> s;
         add_lines(s, 5, "line ");
         s.push_back(text("Gr\xC3\xBC\xC3\x9F"
                          "e \xE2\x80\x94 \xE2\x9C\x93 \xC2\xB5s \xC2\xB0"
                          "C\n"));
         s.push_back(text("\xE6\xBC\xA2\xE5\xAD\x97 wide: \xE4\xB8\xAD\xE6\x96\x87|end\n"));
         s.push_back(
             text("cafe\xCC\x81 na\xC3\xAFve e\xCC\x81\xCC\x81 \xFF\xFE broken \xE2\x9C\n"));
         s.push_back(frames());
         s.push_back(compare());
         add_bytes(s, "prompt> \xE2\x9C\x93 \xE4\xB8\xAD \xC3\xBC", 2);
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(text("\n"));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"a 300-character line wrapping as it arrives, then scrolled up",
     [] {
         std::vector<Step> s;
         add_lines(s, 3, "before ");
         const std::string line = long_line(300);
         for (size_t at = 0; at < line.size(); at += 11) {
             s.push_back(text(line.substr(at, 11)));
             if (at % 33 == 0)
                 s.push_back(frames());
         }
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(text("\n"));
         add_lines(s, 4, "after ");
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(text(long_line(250, 'A') + "\n" + long_line(120, 'k')));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"colours, backgrounds and styles, in batches",
     [] {
         std::vector<Step> s;
         s.push_back(coloured({{"plain ", TextAttr{}},
                               {"ERROR", fg(1, ATTR_BOLD)},
                               {" then ", TextAttr{}},
                               {"ok\n", fg(2)},
                               {"on a background", on(fg(15), 0x204080)},
                               {" under", fg(4, ATTR_UNDERLINE)},
                               {" reversed", fg(5, ATTR_REVERSE)},
                               {" dim italic\n", fg(3, ATTR_DIM | ATTR_ITALIC)}}));
         s.push_back(frames());
         s.push_back(compare());
         for (int i = 0; i < 6; ++i)
             s.push_back(
                 coloured({{"[", TextAttr{}},
                           {" OK ", fg(uint32_t(i % 2 ? 2 : 1))},
                           {"] unit " + std::to_string(i) + " \xE2\x9C\x93 " + long_line(90) + "\n",
                            TextAttr{}}}));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(coloured({{"prompt", fg(6)}, {"> ", TextAttr{}}}));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"a progress line overwritten by carriage returns",
     [] {
         std::vector<Step> s;
         add_lines(s, 4, "line ");
         for (const char *p : {"progress 10%\r", "progress 50%\r", "progress 100%\n"}) {
             s.push_back(text(p));
             s.push_back(frames());
             s.push_back(compare());
         }
         // A progress line longer than a row, overwritten, its rows kept.
         const std::string bar = long_line(150);
         s.push_back(text(bar + "\r"));
         s.push_back(frames());
         s.push_back(text("[####      ]\r"));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(text("[##########] done\n"));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"review across wrapped lines, and marks on them",
     [] {
         std::vector<Step> s;
         for (int i = 0; i < 30; ++i)
             s.push_back(
                 text(std::to_string(i) + " " + long_line(size_t(20 + 37 * (i % 5))) + "\n"));
         s.push_back(frames());
         s.push_back(key(VK_PAGEUP));
         s.push_back(frames());
         s.push_back(compare());
         for (int i = 0; i < 5; ++i)
             s.push_back(key(VK_UP));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(text("arriving while reviewing " + long_line(200) + "\n"));
         s.push_back(key(VK_DOWN));
         s.push_back(key(VK_DOWN));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(press(3));
         s.push_back(move_to(9));
         s.push_back(release(8));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(key(VK_PAGEDOWN));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
    {"a resize that rewraps, in review mode and out of it",
     [] {
         std::vector<Step> s;
         for (int i = 0; i < 25; ++i)
             s.push_back(text(long_line(size_t(30 + 23 * (i % 7))) + "\n"));
         s.push_back(frames());
         s.push_back(resize(300));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(key(VK_PAGEUP));
         s.push_back(resize(450));
         s.push_back(frames());
         s.push_back(compare());
         s.push_back(review(false));
         s.push_back(resize(600));
         s.push_back(frames());
         s.push_back(compare());
         return s;
     }},
};

class CellPaint : public IncrementalPaint {
  protected:
    TextPrefs prefs() const override { return kTextDefaults; }

    // Whether the screen shows a pixel of about `color` anywhere.
    bool shows_color(uint32_t color) {
        WindowPixels shown;
        EXPECT_TRUE(ShownPixels(w_, &shown));
        for (uint32_t px : shown.rgb) {
            int close = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int a = int(px >> shift & 0xFF), b = int(color >> shift & 0xFF);
                close += (a - b) * (a - b) < 24 * 24;
            }
            if (close == 3)
                return true;
        }
        return false;
    }
};

TEST_F(CellPaint, CellsColoursAndWrappedRowsMatchAWholeRepaint) {
    for (const Case &c : kCellCases) {
        SCOPED_TRACE(c.name);
        compares_ = 0;
        SendSetReview(w_, false);
        SendUnmark(w_);
        SendEraseAll(w_);
        if (d_->view.clientRect.right != 600)
            run(resize(600));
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

// The colours are on the screen in either theme: a red word shows the theme's red, a
// background its colour, the rest of the row the theme's own background; the ring keeps the
// text plain.
TEST_F(CellPaint, ColoursAreInTheirPixels) {
    for (const Theme theme : {Theme::Light, Theme::Dark}) {
        SCOPED_TRACE(theme == Theme::Dark ? "dark" : "light");
        SendSetTheme(w_, theme == Theme::Dark);
        SendEraseAll(w_);
        settle();
        EXPECT_FALSE(shows_color(PaletteColor(theme, 1)));
        run(coloured({{"state: ", TextAttr{}},
                      {"FAILED", fg(1, ATTR_BOLD)},
                      {" on ", TextAttr{}},
                      {"          ", on(TextAttr{}, 0x30A030)},
                      {"\n", TextAttr{}}}));
        settle();
        EXPECT_TRUE(shows_color(PaletteColor(theme, 1))) << "red is the theme's red";
        EXPECT_TRUE(shows_color(0x30A030)) << "the background is filled";
        EXPECT_TRUE(shows_color(DefaultBackground(theme)));
        EXPECT_STREQ(d_->ring.line(d_->ring.newest), "state: FAILED on           \n");
        compare_screen();
    }
    SendSetTheme(w_, false);
}

// A line of 300 characters takes as many rows as its cells need at the window's width, and
// every one of its bytes is on exactly one of them.
TEST_F(CellPaint, ALongLineWrapsOverRowsWithNothingLost) {
    const std::string line = long_line(300);
    run(text(line + "\n"));
    settle();
    const uint32_t s = d_->ring.newest;
    const uint32_t columns = d_->view.columns;
    ASSERT_GT(columns, 20u);
    EXPECT_EQ(RowsOfSlot(d_->view, s), (300 + columns - 1) / columns);
    const std::vector<WrapRow> rows = RowStarts(d_->view, s);
    std::string joined;
    for (size_t r = 0; r < rows.size(); ++r)
        joined += line.substr(
            rows[r].begin, (r + 1 < rows.size() ? rows[r + 1].begin : line.size()) - rows[r].begin);
    EXPECT_EQ(joined, line);
    compare_screen();
}
// The Preferences dialog changes how lines are laid out while they are shown: the display
// lays them out afresh when told, in review mode keeping the text of its lowest row there.
TEST_F(CellPaint, APreferenceChangedLaysTheLinesOutAfresh) {
    for (int i = 0; i < 30; ++i)
        run(text(std::to_string(i) + " " + long_line(150) + "\n"));
    settle();
    const uint32_t newest = d_->ring.newest;
    ASSERT_GT(RowsOfSlot(d_->view, newest), 1u);
    compare_screen();

    g_preferences.longLines = LONG_LINES_CUT;
    ASSERT_TRUE(SendTextLook(w_));
    settle();
    EXPECT_EQ(RowsOfSlot(d_->view, newest), 1u);
    EXPECT_EQ(d_->view.bottomRow, 0u);
    compare_screen();

    run(key(VK_PAGEUP));
    const uint32_t reviewed = d_->view.bottom;
    g_preferences.longLines = LONG_LINES_WRAP;
    ASSERT_TRUE(SendTextLook(w_));
    settle();
    EXPECT_EQ(d_->view.bottom, reviewed) << "the reviewed line stays lowest";
    EXPECT_EQ(d_->view.bottomRow, 0u) << "its first row, where its first byte is";
    compare_screen();
}
} // namespace
