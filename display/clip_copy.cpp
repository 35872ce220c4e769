// Clipboard copy of the marked lines.
#include "display/clip_copy.h"

#include "core/text_trim.h"
#include "platform/ui/desktop.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Each line is trimmed in a working buffer of its own size rather than the fixed 400 bytes,
// so long lines are copied whole (lines never exceed kLineBytes). Empty slots in the mark
// (rows above the oldest line) are skipped. The clipboard takes a copy of the text, so the
// block is kept until the next copy replaces it.
bool CopyMarked(const DisplayMarks &m, const Scrollback &ring, OwnedText *kept,
                ClipboardKind kind) {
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
        size_t len = std::strlen(TrimRight(work.data()));
        if (used + len + eol.size() > kClipTextLimit)
            return false;
        std::memcpy(block + used, work.data(), len);
        std::memcpy(block + used + len, eol.data(), eol.size());
        used += len + eol.size();
        block[used] = '\0';
        return true;
    });
    SetClipboardText(std::string_view(block, used), kind);
    return true;
}
