// The runs of a printed line, from its cells.
#include "output/print_line.h"

#include "core/utf8.h"

namespace {

// A cell whose marks end where they begin carries none; an ASCII letter with a combining mark
// fails this test and gets a run of its own.
bool ascii_cell(const Cell &cell) {
    return cell.kind == CellKind::Char && cell.cp < 0x80 && cell.marks == cell.end;
}

std::string cell_text(std::string_view line, const Cell &cell) {
    if (cell.kind == CellKind::Control) {
        const ControlForm form = ControlShown(cell.cp);
        return std::string{form.first, form.second};
    }
    std::string text;
    if (cell.kind == CellKind::Byte)
        AppendUtf8(text, cell.cp);
    else
        text.assign(line.substr(cell.begin, cell.marks - cell.begin));
    text += line.substr(cell.marks, cell.end - cell.marks); // the marks on it, well-formed
    return text;
}

} // namespace

std::vector<PrintedRun> PrintedRuns(std::string_view line, CellOptions options) {
    std::vector<PrintedRun> runs;
    if (options.encoding == TextEncoding::Latin1) {
        if (!line.empty())
            runs.push_back({0, Latin1ToUtf8(line)});
        return runs;
    }
    options.finished = true;
    CellCursor cursor{line, options};
    Cell cell;
    uint32_t column = 0;
    bool inAscii = false;
    while (NextCell(cursor, &cell)) {
        if (ascii_cell(cell)) {
            if (!inAscii)
                runs.push_back({column, {}});
            // A run is sure to exist here, since inAscii is true only after one was pushed.
            runs.back().text += char(cell.cp);
            inAscii = true;
        } else {
            runs.push_back({column, cell_text(line, cell)});
            inAscii = false;
        }
        // Columns advance by display width, not by bytes: "ab", a wide character and "c" give runs
        // at columns 0, 2 and 4. The cell after a non-ASCII one starts a new run, so it is placed
        // by its column, whatever width the glyph before it had.
        column += cell.width;
    }
    return runs;
}
