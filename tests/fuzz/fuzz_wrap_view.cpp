// Fuzz target: the view in rows when long lines wrap, on a display without a window. Appends of
// any bytes (UTF-8 and broken UTF-8, wide characters, marks, carriage returns, backspaces, line
// feeds) with colour changes and time stamps, resizes, review moves, the wheel, the scroll bar,
// marks and flushes, with the preferences switched between; after every operation the view's
// invariants are checked, and that every byte of a line is on exactly one of its rows.
//
// Input: the row height, the cell width and the window's rows and width in cells; then
// operations, each an operation byte and its arguments (the text of an append up to a byte
// 0xFF or the input's end).
#include "core/display_messages.h"
#include "display/display_actions.h"
#include "display/display_bar.h"
#include "display/display_data.h"
#include "display/marking.h"
#include "display/review.h"
#include "display/scroll_view.h"
#include "display/view_moves.h"
#include "display/view_rows.h"
#include "display/view_update.h"
#include "settings/preferences.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxOperations = 3000;
constexpr size_t kMaxInputBytes = size_t(1) << 18;

// Pieces of text that the fuzzer's bytes pick from, so that short inputs reach wide
// characters, marks and carriage returns.
const char *const kWords[] = {
    "\xE4\xB8\xAD",     // a wide character
    "e\xCC\x81",        // a mark on its base
    "\xCC\x81",         // a mark alone
    "\r",               // back to the line's start
    "\b",               // a backspace
    "\n",               // a line's end
    "\xC3",             // a character cut by the read
    "\xBC",             // its end, or a stray byte
    "\xF0\x9F\x98\x80", // a character beyond the BMP (wide)
    "progress 10%\r",   //
    "\x1B",             // a control character (two cells in raw mode)
    "abcdefghijklmnopqrstuvwxyz0123456789",
};

FUZZ_UNTRACED TextAttr AttrOf(uint8_t b) {
    TextAttr a;
    if (b & 1) {
        a.fg = b >> 3;
        a.fgKind = COLOR_KIND_PALETTE;
    }
    if (b & 2) {
        a.bg = uint32_t(b) * 0x010203u & 0xFFFFFF;
        a.bgKind = COLOR_KIND_RGB;
    }
    a.flags = (b >> 2) & ATTR_ALL;
    return a;
}

class Session {
  public:
    explicit Session(FuzzInput &in) {
        font_.fixedPitch = true;
        font_.maxBaselineExt = 1 + in.byte() % 20;
        font_.lowerDescent = in.byte() % 4;
        font_.avgCharWidth = 1 + in.byte() % 10;
        g_preferences.encoding = ENCODING_UTF8;
        g_preferences.longLines = LONG_LINES_WRAP;
        g_preferences.escapeSequences = ESCAPES_COLOR;
        g_preferences.carriageReturn = CR_OVERWRITE;
        g_preferences.timestamps = TIMES_OFF;
        d_ = std::make_unique<DisplayData>();
        d_->fonts.current = &font_;
        SetViewCells(&d_->view, font_.lowerDescent, font_.avgCharWidth * 64);
        resize(in.byte(), in.byte());
    }

    void run(FuzzInput &in) {
        if (++operations_ > kMaxOperations)
            return;
        const uint8_t op = in.byte();
        switch (op % 16) {
        case 0:
        case 1:
        case 2:
        case 3: append(in, op); break;
        case 4: words(in); break;
        case 5: resize(in.byte(), in.byte()); break;
        case 6: ReviewPageUp(d_.get()); break;
        case 7: ReviewPageDown(d_.get()); break;
        case 8: ReviewLineUp(d_.get()); break;
        case 9: SetReview(d_.get(), in.byte() & 1); break;
        case 10: WheelTurn(d_.get(), int16_t(in.u16())); break;
        case 11: ScrollBarMoved(d_.get(), int32_t(in.u16()) - 100); break;
        case 12: mark(in); break;
        case 13: FlushView(&d_->view); break;
        case 14: preferences(in.byte()); break;
        default:
            if (in.byte() % 16 == 0)
                EraseDisplay(d_.get());
            else
                ReviewLineDown(d_.get());
            break;
        }
        check(op % 16 == 13);
        if (operations_ % 32 == 0)
            check_every_line();
    }

    void finish() { check_every_line(); }

  private:
    // A piece of text with its colours: the bytes up to 0xFF, a change of colour at every
    // byte 0xFE (the next byte its attribute); a stamp on every fourth.
    void append(FuzzInput &in, uint8_t op) {
        std::string text;
        std::vector<AttrChange> changes;
        while (!in.empty() && text.size() < 4096) {
            const uint8_t b = in.byte();
            if (b == 0xFF)
                break;
            if (b == 0xFE) {
                changes.push_back({uint32_t(text.size()), AttrOf(in.byte())});
                continue;
            }
            text += char(b ? b : ' ');
        }
        if (!budget(text.size()))
            return;
        PieceLook look{AttrOf(op), changes, 0};
        if ((op >> 4) % 4 == 0 && text.size() >= LINE_STAMP_BYTES)
            look.stamp = LINE_STAMP_BYTES;
        ViewMove moved;
        AppendLookedPiece(d_.get(), text, look, &moved);
        QueueViewMove(&d_->view, moved);
    }

    // Words of the table, `count` of them, each the input's next byte.
    void words(FuzzInput &in) {
        const size_t count = 1 + in.byte() % 64;
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += kWords[in.byte() % (sizeof kWords / sizeof kWords[0])];
        if (!budget(text.size()))
            return;
        ViewMove moved;
        AppendPiece(d_.get(), text, &moved);
        QueueViewMove(&d_->view, moved);
    }

    void resize(uint8_t rows, uint8_t columns) {
        const int32_t width = font_.lowerDescent + int32_t(columns % 120) * font_.avgCharWidth;
        ResizeDisplay(d_.get(), Rect{0, 0, width, int32_t(rows % 40) * font_.maxBaselineExt});
    }

    void preferences(uint8_t b) {
        g_preferences.encoding = b & 1 ? ENCODING_LATIN1 : ENCODING_UTF8;
        g_preferences.escapeSequences = b & 2 ? ESCAPES_RAW : ESCAPES_COLOR;
        g_preferences.carriageReturn = b & 4 ? CR_DROP : CR_OVERWRITE;
        g_preferences.longLines = b & 8 ? LONG_LINES_CUT : LONG_LINES_WRAP;
        RefreshTextLayout(d_.get());
    }

    // A mark from one row to another, as a press, a move and a release mark it, without the
    // pointer's capture: the marks' own rules on the rows the view maps.
    void mark(FuzzInput &in) {
        const int32_t h = font_.maxBaselineExt;
        const int32_t from = int32_t(in.byte() % 48) * h, to = int32_t(in.byte() % 48) * h;
        BeginDrag(&d_->marks, SlotAtY(d_->view, from));
        ExtendMark(&d_->marks, d_->ring, SlotAtY(d_->view, to));
        EndDrag(&d_->marks);
        uint32_t slot = 0;
        size_t byte = 0;
        if (PointToLineByte(d_->view, int32_t(in.byte()) * font_.avgCharWidth / 3, to, &slot,
                            &byte))
            FUZZ_CHECK(d_->ring.line(slot), "a click found a slot without a line");
    }

    bool budget(size_t n) {
        if (used_ + n > kMaxInputBytes)
            return false;
        used_ += n;
        return true;
    }

    // The rows of slot s: as many as counted, each a part of the line's shown text that
    // begins where the one before it ended, together all of it; none wider than the view
    // unless it is a single cell.
    FUZZ_UNTRACED void check_rows(uint32_t s) {
        const DisplayView &v = d_->view;
        const std::string_view shown = d_->ring.shown(s);
        const std::vector<WrapRow> rows = RowStarts(v, s);
        FUZZ_CHECK(rows.size() == RowsOfSlot(v, s),
                   "slot " + std::to_string(s) + ": " + std::to_string(rows.size()) +
                       " rows, counted " + std::to_string(RowsOfSlot(v, s)));
        if (!v.counts.layout.wrap) {
            FUZZ_CHECK(rows.size() == 1, "a cut line takes one row");
            return;
        }
        const CellOptions cells = CellsOfSlot(v, s);
        FUZZ_CHECK(rows.size() == WrapRowCount(shown, cells, v.counts.layout.columns),
                   "the kept count is not the line's: " + Shown(shown));
        FUZZ_CHECK(rows[0].begin == 0, "the first row begins at the line's start");
        size_t covered = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            const size_t begin = rows[r].begin;
            const size_t end = r + 1 < rows.size() ? rows[r + 1].begin : shown.size();
            FUZZ_CHECK(begin == covered && end >= begin && (end > begin || shown.empty()),
                       "row " + std::to_string(r) + " of " + Shown(shown) + " leaves bytes out");
            const std::string_view part = shown.substr(begin, end - begin);
            CellOptions inner = cells;
            inner.finished = cells.finished || r + 1 < rows.size();
            const uint32_t width = LineWidth(part, inner);
            FUZZ_CHECK(width <= v.counts.layout.columns || LineCells(part, inner).size() == 1,
                       "row " + std::to_string(r) + " is " + std::to_string(width) + " wide in " +
                           std::to_string(v.counts.layout.columns) + " columns");
            covered = end;
        }
        FUZZ_CHECK(covered == shown.size(), "the rows end before the line: " + Shown(shown));
    }

    FUZZ_UNTRACED void check(bool flushed) {
        const DisplayView &v = d_->view;
        const Scrollback &ring = d_->ring;
        FUZZ_CHECK(v.pendingRows <= v.visibleRows + 1, "pending rows beyond the window");
        if (flushed)
            FUZZ_CHECK(v.pendingRows == 0 && v.pendingLowestRow == 0, "a flush left work");
        // A window without a row can be moved a row past the oldest line, as its top row is
        // below its lowest.
        FUZZ_CHECK(ring.line(v.bottom) || v.visibleRows == 0,
                   "the view is on a slot without a line");
        if (!v.reviewMode) {
            FUZZ_CHECK(v.bottom == ring.newest && v.bottomRow + 1 == RowsOfSlot(v, ring.newest),
                       "outside review mode the view shows the newest line's last row");
            FUZZ_CHECK(v.reviewOffset == 0, "an offset outside review mode");
        }
        const uint64_t total = RingRows(v, ring);
        FUZZ_CHECK(ViewAge(v, ring) < total || v.visibleRows == 0,
                   "the view is older than the ring");
        const ScrollBarState bar = ScrollBarFor(v, ring);
        FUZZ_CHECK(bar.position >= 0 && bar.position <= bar.maximum,
                   "the scroll bar's place is outside its range");
        FUZZ_CHECK(RowsFilled(v, ring, ShownBottomRow(v)) <= v.visibleRows,
                   "more rows filled than the window has");
        check_rows(ring.newest);
        if (ring.line(v.bottom))
            check_rows(v.bottom);
        const uint32_t s = ring.newest;
        FUZZ_CHECK(RunsValid(ring.runs[s], std::string_view(ring.line(s)).size()),
                   "the newest line's runs do not fit it");
        FUZZ_CHECK(std::string_view(ring.line(s)).find('\b') == std::string_view::npos,
                   "a backspace was stored");
    }

    FUZZ_UNTRACED void check_every_line() {
        const Scrollback &ring = d_->ring;
        uint32_t s = ring.newest;
        for (uint32_t i = 0; i < ring.lineCount; ++i, s = SlotBefore(s)) {
            FUZZ_CHECK(ring.line(s), "a line of the ring is missing");
            check_rows(s);
            FUZZ_CHECK(RunsValid(ring.runs[s], std::string_view(ring.line(s)).size()),
                       "a line's runs do not fit it");
        }
    }

    std::unique_ptr<DisplayData> d_;
    FontInfo font_;
    size_t used_ = 0;
    size_t operations_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    Session session(in);
    while (!in.empty())
        session.run(in);
    session.finish();
    return 0;
}
