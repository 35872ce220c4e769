// LineWrite: appends at the end of the line as they come, and inside it walks the new
// characters and the old cells side by side by columns, then replaces the old cells covered in
// one splice of bytes and runs.
#include "core/line_edit.h"

#include "core/char_width.h"

namespace {

bool utf8(const LineEdit &e) {
    return e.options.encoding == TextEncoding::Utf8;
}

// One character to write: its bytes in the piece, its width (0 for one that joins the cell
// before it) and whether it is a byte that is no UTF-8.
struct Unit {
    size_t length;
    uint8_t width;
    bool broken;
};

Unit unit_at(const LineEdit &e, std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    const bool raw = e.options.raw;
    if (!utf8(e))
        return {1, uint8_t(raw && ShownAsControl(b, TextEncoding::Latin1) ? 2 : 1), false};
    const Utf8Step step = DecodeUtf8(s);
    if (step.kind != Utf8Kind::Char)
        return {1, uint8_t(raw && b >= 0x80 && b <= 0x9F ? 2 : 1), true};
    if (raw && ShownAsControl(step.cp, TextEncoding::Utf8))
        return {step.length, 2, false};
    return {step.length, uint8_t(CharWidth(step.cp)), false};
}

// Writes `data` at the cursor cell by cell, its broken bytes as their Latin-1 characters; past
// the end of the line it appends.
void overwrite(LineEdit &e, std::string_view data, TextAttr attr) {
    std::string repl;
    repl.reserve(data.size() + 1);
    CellCursor old{e.text, CellOptions{e.options.encoding, e.options.raw, true}, e.cursor};
    Cell cell;
    uint32_t newColumn = 0, oldColumn = 0; // from the cursor on
    for (size_t i = 0; i < data.size();) {
        const Unit u = unit_at(e, data.substr(i));
        if (u.broken)
            AppendUtf8(repl, static_cast<unsigned char>(data[i]));
        else
            repl.append(data.substr(i, u.length));
        i += u.length;
        // A zero-width character sits on the cell before it; at column 0 it is a cell.
        if (u.width == 0 && (e.cursor > 0 || repl.size() > u.length))
            continue;
        newColumn += u.width ? u.width : 1;
        while (oldColumn < newColumn && NextCell(old, &cell))
            oldColumn += cell.width;
    }
    if (repl.empty())
        return;
    const size_t written = repl.size();
    // The other half of a wide character that lost one.
    if (oldColumn > newColumn)
        repl.append(oldColumn - newColumn, ' ');
    const size_t end = old.pos;
    SpliceRuns(e.runs, e.text.size(), e.cursor, end, repl.size(), attr);
    e.text.replace(e.cursor, end - e.cursor, repl);
    e.cursor += written;
}

void append(LineEdit &e, std::string_view data, TextAttr attr) {
    AppendRun(e.runs, e.text.size(), data.size(), attr);
    e.text.append(data);
    e.cursor = e.text.size();
}

// Writes the cut-off character's bytes on their own.
void flush_pending(LineEdit &e) {
    if (e.pending.empty())
        return;
    const std::string bytes = std::move(e.pending);
    e.pending.clear();
    // At the end of the line too they go in as Latin-1 characters: a lead byte left at the
    // end would otherwise join what a later write appends.
    overwrite(e, bytes, e.pendingAttr);
}

} // namespace

void LineBegin(LineEdit &e, std::string_view text, const AttrRuns &runs) {
    const size_t tail = utf8(e) ? IncompleteUtf8Tail(text) : 0;
    e.text.assign(text.substr(0, text.size() - tail));
    e.pending.assign(text.substr(text.size() - tail));
    e.pendingAttr = AttrAt(runs, e.text.size());
    e.runs = runs;
    CutRuns(e.runs, e.text.size());
    e.cursor = e.text.size();
}

void LineWrite(LineEdit &e, std::string_view piece, TextAttr attr) {
    if (piece.empty())
        return;
    std::string joined;
    std::string_view data = piece;
    if (!e.pending.empty()) {
        joined = e.pending;
        joined.append(piece);
        data = joined;
    }
    const size_t tail = utf8(e) ? IncompleteUtf8Tail(data) : 0;
    std::string cut(data.substr(data.size() - tail));
    data.remove_suffix(tail);
    if (!data.empty()) {
        if (e.cursor == e.text.size())
            append(e, data, attr);
        else
            overwrite(e, data, attr);
    }
    e.pending = std::move(cut);
    e.pendingAttr = attr;
}

void LineWrite(LineEdit &e, std::string_view piece, TextAttr start,
               std::span<const AttrChange> changes) {
    size_t at = 0;
    TextAttr attr = start;
    for (const AttrChange &c : changes) {
        if (c.offset >= piece.size())
            break;
        if (c.offset > at) {
            LineWrite(e, piece.substr(at, c.offset - at), attr);
            at = c.offset;
        }
        attr = c.attr;
    }
    LineWrite(e, piece.substr(at), attr);
}

void LineReturn(LineEdit &e) {
    flush_pending(e);
    e.cursor = 0;
}

void LineFinish(LineEdit &e) {
    if (!e.pending.empty() && e.cursor == e.text.size()) {
        // The line is done: the bytes go in as they came and show as Latin-1.
        append(e, e.pending, e.pendingAttr);
        e.pending.clear();
    }
    flush_pending(e);
    e.cursor = e.text.size();
}

uint32_t LineCursorColumn(const LineEdit &e) {
    return ByteToColumn(e.text, CellOptions{e.options.encoding, e.options.raw, true}, e.cursor);
}
