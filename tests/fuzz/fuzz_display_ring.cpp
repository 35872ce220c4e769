// Fuzz target: appends, erases, review keys, search, point-and-click and marking on a display
// without a window, each checked against a plain model of the ring and of the view.
//
// Input: a separator byte; the row height, character width and rows of the window; a flag
// byte (bit 7: the delimiters' 32 bytes follow, low bits: pixels above the last whole row);
// then pieces cut at the separator. The first byte of a piece picks the operation, the rest
// is its text or its arguments; most operations append, so text-like inputs grow partial
// lines and joins.
#include "core/app_state.h"
#include "core/display_messages.h"
#include "display/display_actions.h"
#include "display/display_data.h"
#include "display/marked_text.h"
#include "display/marking.h"
#include "display/point_click.h"
#include "display/review.h"
#include "display/search.h"
#include "display/view_rows.h"
#include "display/view_update.h"
#include "link/receive_thread.h"
#include "platform/ui/keys.h"
#include "platform/ui/window.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/ring_check.h"
#include "tests/support/recording_window.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWindowId = 302;
constexpr size_t kMaxTextBytes = size_t(1) << 17;  // one repeated text, two lines' worth
constexpr size_t kMaxInputBytes = size_t(1) << 18; // all text of one input
// Pieces past this count are dropped before they touch the display or the models.
constexpr size_t kMaxOperations = 4000;

// The defaulted comparison lets run compare the recorded and the expected lists as whole vectors,
// so order, number and values of the notifications all matter.
struct Note {
    uint32_t code;
    MsgParam value;
    bool operator==(const Note &) const = default;
};

// Filled by the owner's hook while a display call runs. It is global because the one owner window
// outlives each Session; the constructor and every operation clear it.
std::vector<Note> g_notes;

// The owner of the display: a recording window that keeps the display's notifications.
Window OwnerWindow() {
    static testkit::RecordingWindow *owner = [] {
        auto *w = new testkit::RecordingWindow(0, true);
        w->hook = [](const testkit::Posted &p) {
            // Other messages and other control ids are left out, so only this display's
            // notifications are compared with the rules.
            if (p.msg == MSG_CONTROL && ControlId(p.mp1) == kWindowId)
                g_notes.push_back({ControlCode(p.mp1), p.mp2});
        };
        w->answer = [](const testkit::Posted &) { return MsgResult(0); };
        return w;
    }();
    return *owner;
}

OwnedText HeapText(std::string_view s) {
    return CopyText(s);
}

FUZZ_UNTRACED std::string Upper(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

uint32_t Wrap(int64_t s) {
    // The remainder of a negative number is negative in C++, so the slot count is added and the
    // remainder taken again: -1 becomes the last slot, kRingSlots - 1.
    return uint32_t(((s % kRingSlots) + kRingSlots) % kRingSlots);
}

// The view as the review rules move it; compared with the record after every operation.
struct ViewModel {
    // The offset counts only the lines the user moved back, unlike age. With newest 5, a page of 3
    // back gives bottom 2 and offset 3; two lines arriving then make newest 7 and age 5, but the
    // offset stays 3. Going down 3 lines therefore ends review and jumps to 7.
    uint32_t newest = 0, bottom = 0, reviewOffset = 0;
    bool review = false;
    // How far the view's lowest row is from the newest line, lines that arrived in review
    // mode included.
    uint32_t age() const { return (newest + kRingSlots - bottom) % kRingSlots; }
};

FUZZ_UNTRACED bool IsDelimiter(char c, const char (&delimiters)[32]) {
    // The list ends at its first NUL or after all 32 bytes, so it needs no terminator, and NUL
    // itself never separates words.
    if (c == '\0')
        return false;
    for (char d : delimiters) {
        if (d == '\0')
            return false;
        if (d == c)
            return true;
    }
    return false;
}

// The point-and-click word of `text` at `column`: the run between delimiters that holds the
// column (a delimiter belongs to the run after it), leading blanks, line feeds and
// backspaces and trailing blanks, tabs, carriage returns and line feeds removed, seen in the
// first 399 characters only.
FUZZ_UNTRACED std::optional<std::string> ReferenceWord(std::string_view text, size_t column,
                                                       const char (&delimiters)[32]) {
    text = text.substr(0, std::min(text.find('\0'), kWorkBufferSize - 1));
    // A column past the text gives no word at all, which differs from an empty word: that one is
    // still reported, with a start and an end.
    if (column >= text.size())
        return std::nullopt;
    size_t start = 0;
    // The column itself is included, so a click on a delimiter selects what follows: "a,bc" at
    // column 1 starts at 2 and gives "bc".
    for (size_t i = 0; i <= column; ++i)
        if (IsDelimiter(text[i], delimiters))
            start = i + 1;
    // strchr also finds the terminating NUL, hence the extra test. The skip may pass further
    // delimiters: if blank is one, "a  b" at column 1 starts at 2, moves on to 3 and gives "b".
    while (start < text.size() && std::strchr(" \n\b", text[start]) && text[start])
        ++start;
    size_t end = start;
    while (end < text.size() && !IsDelimiter(text[end], delimiters))
        ++end;
    std::string word(text.substr(start, end - start));
    while (!word.empty() && std::strchr("\r \n\t", word.back()) && word.back())
        word.pop_back();
    return word;
}

class Session {
  public:
    Session(FuzzInput &in) : d_(make_display()) {
        font_.fixedPitch = true;
        font_.maxBaselineExt = 1 + in.byte() % 24;
        font_.lowerDescent = 1;
        font_.avgCharWidth = 1 + in.byte() % 12;
        const uint8_t rows = in.byte();
        const uint8_t flags = in.byte();
        d_->owner = DisplayOwner{OwnerWindow(), kWindowId};
        d_->fonts.current = &font_;
        resize(rows, flags & 0x0F);
        SetViewCells(&d_->view, font_.lowerDescent, font_.avgCharWidth * 64);
        // A stored profile may hold any delimiter bytes, terminated or not.
        std::memset(g_profile.delimiters, 0, sizeof g_profile.delimiters);
        if (flags & 0x80) {
            std::string_view given = in.take(sizeof g_profile.delimiters);
            std::memcpy(g_profile.delimiters, given.data(), given.size());
        } else {
            std::strcpy(g_profile.delimiters, "()=[]{}:.,'\"+-*# ");
        }
        g_notes.clear();
    }

    void run(std::string_view piece) {
        if (++operations_ > kMaxOperations)
            return;
        FuzzInput args(reinterpret_cast<const uint8_t *>(piece.data()), piece.size());
        const uint8_t op = args.byte();
        std::vector<Note> expected;
        switch (op & 0x0F) {
        case 0:
        case 1:
        case 2:
        case 3: append(args.rest(), &expected); break;
        case 4: append_cut(args.rest(), &expected); break;
        case 5: {
            const std::string text = repeated(args);
            append(text, &expected);
            break;
        }
        case 6: {
            const std::string text = repeated(args);
            append_cut(text, &expected);
            break;
        }
        case 7: {
            const size_t times = size_t(1) << (args.byte() % 15);
            const std::string_view text = args.rest();
            for (size_t i = 0; i < times && fits(text.size()); ++i)
                append(text, &expected);
            break;
        }
        case 8: erase(); break;
        case 9: review(args.byte(), &expected); break;
        case 10: search_start(args.rest(), &expected); break;
        case 11: search_next(&expected); break;
        case 12: point_click(int16_t(args.u16()), int16_t(args.u16()), &expected); break;
        case 13: word_at(args); break;
        case 14: mark(args, &expected); break;
        default:
            // A frame tick, then the window's new size.
            FlushView(&d_->view);
            FUZZ_CHECK(d_->view.pendingRows == 0 && d_->view.pendingLowestRow == 0,
                       "a flush left work queued");
            resize(args.byte(), args.byte() & 0x0F);
            break;
        }
        FUZZ_CHECK(g_notes == expected, "notifications differ from the rules after operation " +
                                            std::to_string(op & 0x0F) + ": got " +
                                            std::to_string(g_notes.size()) + ", expected " +
                                            std::to_string(expected.size()));
        g_notes.clear();
        check_view();
        CheckNewest(d_.get(), model_);
        if (operations_ % 64 == 0)
            CheckRing(d_.get(), model_, false);
    }

    void finish() { CheckRing(d_.get(), model_, false); }

  private:
    // The rules modelled here are those of a line a row and a byte a character, with the
    // receive side taking out escape sequences and carriage returns.
    static std::unique_ptr<DisplayData> make_display() {
        g_preferences.encoding = ENCODING_LATIN1;
        g_preferences.longLines = LONG_LINES_CUT;
        g_preferences.escapeSequences = ESCAPES_REMOVED;
        g_preferences.carriageReturn = CR_DROP;
        return std::make_unique<DisplayData>();
    }

    // Subtracting from the limit cannot wrap, since budget keeps used_ at or below it.
    bool fits(size_t n) const { return n <= kMaxInputBytes - used_; }
    bool budget(size_t n) {
        if (!fits(n))
            return false;
        used_ += n;
        return true;
    }

    // The rest of the piece repeated 2^k times: long lines and many lines from a short input.
    FUZZ_UNTRACED std::string repeated(FuzzInput &args) {
        // Gives 1 to 131072 repeats, and the loop also stops at kMaxTextBytes: a unit of two bytes
        // ends after 65536 copies.
        const size_t times = size_t(1) << (args.byte() % 18);
        const std::string_view unit = args.rest();
        std::string text;
        if (unit.empty())
            return text;
        for (size_t i = 0; i < times && text.size() + unit.size() <= kMaxTextBytes; ++i)
            text += unit;
        return text;
    }

    void note_review(bool on, std::vector<Note> *expected) {
        expected->push_back({DN_REVIEWCHANGED, on ? 1u : 0u});
    }
    // A notification is due only when the mode changes, so entering twice adds one note. The view
    // itself does not move.
    void enter_review(std::vector<Note> *expected) {
        if (view_.review)
            return;
        view_.review = true;
        note_review(true, expected);
    }
    void leave_review(std::vector<Note> *expected) {
        if (!view_.review)
            return;
        view_.review = false;
        // Leaving review always returns to the newest line, however many lines arrived meanwhile.
        view_.bottom = view_.newest;
        view_.reviewOffset = 0;
        note_review(false, expected);
    }

    // As the display window handles UM_APPENDTEXT.
    void append(std::string_view text, std::vector<Note> *) {
        if (!budget(text.size()))
            return;
        const bool startsLine = model_.lines.back().find('\n') != std::string::npos;
        const bool full = model_.lines.size() == kRingSlots;
        model_.append(text);
        if (startsLine) {
            view_.newest = (view_.newest + 1) % kRingSlots;
            // A reviewed view whose line the ring just overwrote moves on so that its top row
            // holds the oldest line.
            const uint32_t rows = d_->view.visibleRows;
            if (view_.review && full && rows > 0 &&
                (view_.bottom + kRingSlots - view_.newest) % kRingSlots < rows) {
                view_.bottom = (view_.newest + rows) % kRingSlots;
                view_.reviewOffset = view_.age();
            }
        }
        if (!view_.review) {
            view_.bottom = view_.newest;
            view_.reviewOffset = 0;
        }
        ViewMove moved;
        const AppendResult r = AppendText(d_.get(), HeapText(text), &moved);
        FUZZ_CHECK((r == AppendResult::NewLine) == startsLine,
                   "append of \"" + Shown(text) + "\" reported the wrong kind of change");
        QueueViewMove(&d_->view, moved);
        // Checking a long line after each of its many pieces would cost its length squared;
        // the check after the operation covers it.
        if (model_.lines.back().size() < 1024)
            CheckNewest(d_.get(), model_);
    }

    // As the receive thread cuts a chunk into display pieces.
    void append_cut(std::string_view chunk, std::vector<Note> *expected) {
        // The spare byte keeps the buffer from being empty for an empty chunk.
        std::vector<char> clean(chunk.size() + 1);
        const size_t n = StripNulCr(chunk.data(), chunk.size(), clean.data());
        size_t start = 0;
        while (start < n) {
            const void *lf = std::memchr(clean.data() + start, '\n', n - start);
            // Each piece keeps its line feed, and the last may have none: "a\nbc" is appended as
            // "a\n" and "bc".
            const size_t end = lf ? size_t(static_cast<const char *>(lf) - clean.data()) + 1 : n;
            append(std::string_view(clean.data() + start, end - start), expected);
            start = end;
        }
    }

    void erase() {
        EraseDisplay(d_.get());
        model_.erase();
        view_.newest = view_.bottom = view_.reviewOffset = 0;
        CheckRing(d_.get(), model_, false);
        FUZZ_CHECK(d_->marks.shown == 0 && d_->marks.first == 0 && d_->marks.last == 0,
                   "erase left a mark");
    }

    void review(uint8_t which, std::vector<Note> *expected) {
        const uint64_t lineCount = d_->ring.lineCount, rows = d_->view.visibleRows;
        switch (which % 7) {
        case 0:
            leave_review(expected);
            ReviewKey(d_.get(), VK_ESC);
            break;
        case 1:
            enter_review(expected);
            if (lineCount > rows + view_.age()) {
                const uint32_t k = uint32_t(std::min(rows, lineCount - view_.age() - rows));
                view_.bottom = Wrap(int64_t(view_.bottom) - k);
                view_.reviewOffset += k;
            }
            ReviewKey(d_.get(), VK_PAGEUP);
            break;
        case 2:
            if (view_.review && view_.reviewOffset > 0) {
                const uint32_t k = uint32_t(std::min<uint64_t>(rows, view_.reviewOffset));
                view_.bottom = Wrap(int64_t(view_.bottom) + k);
                view_.reviewOffset -= k;
            }
            if (view_.reviewOffset == 0)
                leave_review(expected);
            ReviewKey(d_.get(), VK_PAGEDOWN);
            break;
        case 3:
            line_up();
            ReviewKey(d_.get(), VK_UP);
            break;
        case 4:
            line_down(expected);
            ReviewKey(d_.get(), VK_DOWN);
            break;
        case 5:
            enter_review(expected);
            SetReview(d_.get(), true);
            break;
        default:
            leave_review(expected);
            SetReview(d_.get(), false);
            break;
        }
    }
    void line_up() {
        if (view_.review &&
            uint64_t(d_->ring.lineCount) > uint64_t(d_->view.visibleRows) + view_.age()) {
            view_.bottom = Wrap(int64_t(view_.bottom) - 1);
            view_.reviewOffset += 1;
        }
    }
    void line_down(std::vector<Note> *expected) {
        if (!view_.review)
            return;
        if (view_.reviewOffset > 0) {
            view_.bottom = Wrap(int64_t(view_.bottom) + 1);
            view_.reviewOffset -= 1;
        }
        if (view_.reviewOffset == 0)
            leave_review(expected);
    }

    // The search of the rules, over the model's lines.
    FUZZ_UNTRACED void expect_search(const std::string &pattern, std::vector<Note> *expected,
                                     bool *found) {
        *found = false;
        // The number of lines older than the view's lowest row: 5 lines at age 1 leave 3. The
        // lowest row itself is not searched, so repeating a search goes on to the next older
        // match.
        int64_t n = int64_t(d_->ring.lineCount) - int64_t(view_.age()) - 1;
        uint32_t s = view_.bottom, steps = 0;
        while (n > 0) {
            s = Wrap(int64_t(s) - 1);
            ++steps;
            --n;
            const std::string *line = model_.at(d_.get(), s);
            if (!line)
                return;
            // The pattern arrives in upper case, so only the line is converted. An empty pattern
            // matches the first older line.
            if (Upper(*line).find(pattern) != std::string::npos) {
                // The line found becomes the lowest row and review is entered. When nothing
                // matches, neither the view nor the mode changes.
                view_.bottom = s;
                view_.reviewOffset += steps;
                enter_review(expected);
                *found = true;
                return;
            }
        }
    }

    void search_start(std::string_view given, std::vector<Note> *expected) {
        std::string text(given.substr(0, given.find('\0')));
        const std::string pattern = Upper(text);
        bool want = false;
        expect_search(pattern, expected, &want);
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        const bool got = SearchStart(d_.get(), buffer.data());
        FUZZ_CHECK(got == want, "search for \"" + Shown(text) + "\" found " +
                                    (got ? "a line" : "nothing") + ", the rules say otherwise");
        FUZZ_CHECK(std::string(buffer.data()) == pattern, "the caller's text was not upper-cased");
        FUZZ_CHECK(d_->search.text && pattern == d_->search.text.get(),
                   "the kept search text differs");
    }

    void search_next(std::vector<Note> *expected) {
        bool want = false;
        if (d_->search.text)
            expect_search(d_->search.text.get(), expected, &want);
        const bool got = SearchNext(d_.get());
        FUZZ_CHECK(got == want, std::string("search next found ") + (got ? "a line" : "nothing") +
                                    ", the rules say otherwise");
    }

    uint32_t slot_at(int32_t y) const {
        // y grows upwards from the window's lower edge, so row 0 is the lowest. With height 10 and
        // bottom 50, y 25 gives slot 48.
        return Wrap(int64_t(view_.bottom) - y / font_.maxBaselineExt);
    }

    void point_click(int32_t x, int32_t y, std::vector<Note> *expected) {
        if (x >= 0) {
            if (const std::string *line = model_.at(d_.get(), slot_at(y))) {
                // Columns count from where the text begins, the font's descent in.
                const int32_t into = x > font_.lowerDescent ? x - font_.lowerDescent : 0;
                if (auto word = ReferenceWord(*line, size_t(into / font_.avgCharWidth),
                                              g_profile.delimiters)) {
                    expected->push_back({DN_WORDSTART, 0});
                    for (char c : *word)
                        expected->push_back({DN_WORDCHAR, static_cast<unsigned char>(c)});
                    expected->push_back({DN_WORDEND, 0});
                }
            }
        }
        PointClick(d_.get(), x, y);
    }

    // WordAt with any delimiters, any text and any room for the word.
    void word_at(FuzzInput &args) {
        char delimiters[32] = {};
        const size_t room = args.byte();
        const size_t column = args.u16();
        const std::string_view given = args.take(sizeof delimiters);
        std::memcpy(delimiters, given.data(), given.size());
        const std::string text(args.rest());
        // Allocated at exactly the room passed on, so that a write past it can be caught. Room 0
        // still gets one byte for a valid pointer, and the rules then expect no word.
        auto word = std::make_unique<char[]>(room ? room : 1);
        const bool got =
            WordAt(text.c_str(), column, delimiters, sizeof delimiters, word.get(), room);
        std::optional<std::string> want = ReferenceWord(text, column, delimiters);
        if (room == 0)
            want.reset();
        FUZZ_CHECK(got == want.has_value(), "WordAt at column " + std::to_string(column) +
                                                " of \"" + Shown(text) + "\" disagrees");
        if (want) {
            // One byte of the room belongs to the terminator: with room 4, "delta" must come back
            // as "del".
            want->resize(std::min(want->size(), room - 1));
            FUZZ_CHECK(std::string(word.get()) == *want, "word \"" + Shown(word.get()) +
                                                             "\", the rules say \"" + Shown(*want) +
                                                             "\"");
        }
    }

    void extend_mark(uint32_t s) {
        const uint32_t age = d_->ring.age(s), anchorAge = d_->ring.age(markAnchor_);
        markFirst_ = age > anchorAge ? s : markAnchor_;
        markLast_ = age > anchorAge ? markAnchor_ : s;
    }

    // A press (the capture is the window's, so it is set up here), a move and a release, then
    // the marked text into a buffer of the needed or of a fuzzed size.
    void mark(FuzzInput &args, std::vector<Note> *expected) {
        const int32_t press = int16_t(args.u16()), move = int16_t(args.u16());
        const int32_t release = int16_t(args.u16());
        const uint16_t bufferChoice = args.u16();
        const int32_t top = d_->view.clientRect.top, h = font_.maxBaselineExt;

        markAnchor_ = markFirst_ = markLast_ = slot_at(press);
        // As a press does: the view the screen shows is brought up to date first.
        ShowViewNow(&d_->view);
        BeginDrag(&d_->marks, SlotAtY(d_->view, press));

        int32_t y = move;
        if (y < 0) {
            enter_review(expected);
            line_down(expected);
            y = 0;
        } else if (y > top) {
            enter_review(expected);
            line_up();
            y = top - h;
        }
        extend_mark(slot_at(y));
        MarkMove(d_.get(), move);
        FUZZ_CHECK(d_->marks.lastPointerY == move, "the move's y was not kept");

        y = release < 0 ? 0 : release > top ? top - h : release;
        extend_mark(slot_at(y));
        MarkRelease(d_.get(), release);
        FUZZ_CHECK(d_->marks.dragging == 0, "still dragging after the release");
        FUZZ_CHECK(d_->marks.anchor == markAnchor_ && d_->marks.first == markFirst_ &&
                       d_->marks.last == markLast_,
                   "mark " + std::to_string(d_->marks.first) + ".." +
                       std::to_string(d_->marks.last) + ", the rules say " +
                       std::to_string(markFirst_) + ".." + std::to_string(markLast_));
        marked_text(bufferChoice);
    }

    FUZZ_UNTRACED void marked_text(uint16_t bufferChoice) {
        std::vector<std::string> lines;
        const uint32_t count = (markLast_ + kRingSlots - markFirst_) % kRingSlots + 1;
        size_t need = 2;
        for (uint32_t i = 0; i < count; ++i)
            if (const std::string *line = model_.at(d_.get(), (markFirst_ + i) % kRingSlots)) {
                lines.push_back(*line);
                need += line->size() + 2;
            }
        FUZZ_CHECK(MarkedSize(d_->marks, d_->ring) == need,
                   "marked size " + std::to_string(MarkedSize(d_->marks, d_->ring)) +
                       ", the rules say " + std::to_string(need));
        const size_t size = bufferChoice & 0x8000 ? need : bufferChoice & 0x7FFF;
        std::vector<char> want(size, '\0');
        size_t used = 0;
        for (const std::string &line : lines) {
            if (used + line.size() + 2 > size)
                break;
            std::memcpy(want.data() + used, line.c_str(), line.size() + 1);
            used += line.size() + 1;
        }
        // The exact size, so a write past the buffer is caught.
        auto buffer = std::make_unique<char[]>(size ? size : 1);
        std::memset(buffer.get(), 0x5A, size ? size : 1);
        const size_t got =
            GetMarked(d_->marks, d_->ring, std::span<char>(size ? buffer.get() : nullptr, size));
        FUZZ_CHECK(got == used + 1, "GetMarked returned " + std::to_string(got) +
                                        ", the rules say " + std::to_string(used + 1));
        FUZZ_CHECK(size == 0 || std::memcmp(buffer.get(), want.data(), size) == 0,
                   "the marked text buffer differs from the rules");
    }

    void resize(uint8_t rows, uint8_t extra) {
        SetViewArea(&d_->view,
                    Rect{0, 0, 80 * font_.avgCharWidth, rows * font_.maxBaselineExt + extra},
                    RowHeight(d_->fonts));
        FUZZ_CHECK(d_->view.visibleRows == uint32_t(d_->view.clientRect.top / font_.maxBaselineExt),
                   "visible rows " + std::to_string(d_->view.visibleRows));
    }

    void check_view() {
        FUZZ_CHECK((d_->view.reviewMode != 0) == view_.review,
                   std::string("review mode ") + (d_->view.reviewMode ? "on" : "off") +
                       ", the rules say otherwise");
        FUZZ_CHECK(d_->ring.newest == view_.newest, "newest " + std::to_string(d_->ring.newest) +
                                                        ", the rules say " +
                                                        std::to_string(view_.newest));
        FUZZ_CHECK(d_->view.bottom == view_.bottom && d_->view.reviewOffset == view_.reviewOffset,
                   "view at " + std::to_string(d_->view.bottom) + " back " +
                       std::to_string(d_->view.reviewOffset) + ", the rules say " +
                       std::to_string(view_.bottom) + " back " +
                       std::to_string(view_.reviewOffset));
    }

    std::unique_ptr<DisplayData> d_;
    // The display keeps a pointer to this member, so a Session must not be copied or moved while
    // in use.
    FontInfo font_;
    RingModel model_;
    ViewModel view_;
    uint32_t markAnchor_ = 0, markFirst_ = 0, markLast_ = 0;
    size_t used_ = 0;
    size_t operations_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The models read a line byte by byte, a row a line, as the display does with these
    // preferences.
    g_preferences.encoding = ENCODING_LATIN1;
    g_preferences.escapeSequences = ESCAPES_REMOVED;
    g_preferences.longLines = LONG_LINES_CUT;
    g_preferences.carriageReturn = CR_DROP;
    FuzzInput in(data, size);
    const char separator = char(in.byte());
    Session session(in);
    std::string_view rest = in.rest();
    while (!rest.empty()) {
        const size_t cut = rest.find(separator);
        session.run(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    session.finish();
    return 0;
}
