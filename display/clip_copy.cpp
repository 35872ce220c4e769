// Clipboard copy of the marked lines.
#include "display/clip_copy.h"

#include "core/text_trim.h"
#include "platform/ui/desktop.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

static bool has_high_byte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// Each line is trimmed in a working buffer of its own size rather than the fixed 400 bytes,
// so long lines are copied whole (lines never exceed kLineBytes). Empty slots in the mark
// (rows above the oldest line) are skipped. The clipboard takes a copy of the text, so the
// block is kept until the next copy replaces it.
bool CopyMarked(const DisplayMarks &m, const Scrollback &ring, TextEncoding encoding,
                OwnedText *kept, ClipboardKind kind) {
    const std::string_view eol = kind == ClipboardKind::Selection ? "\n" : "\r\n";
    if (!m.shown)
        return false;
    char *block = static_cast<char *>(std::malloc(kClipTextLimit + 1));
    if (!block)
        return false;
    kept->reset(block);
    size_t used = 0;
    block[0] = '\0';
    std::string work;
    ForEachMarkedLine(m, ring, [&](const char *line) {
        work.assign(line, ShownLength(line));
        work.resize(std::strlen(TrimRight(work.data())));
        if (encoding == TextEncoding::Utf8 && has_high_byte(work))
            work = ShownUtf8(work, encoding);
        if (used + work.size() + eol.size() > kClipTextLimit)
            return false;
        std::memcpy(block + used, work.data(), work.size());
        std::memcpy(block + used + work.size(), eol.data(), eol.size());
        used += work.size() + eol.size();
        block[used] = '\0';
        return true;
    });
    SetClipboardText(std::string_view(block, used),
                     encoding == TextEncoding::Utf8 ? UiEncoding::Utf8 : UiEncoding::Latin1, kind);
    return true;
}
