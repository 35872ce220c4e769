// The newest line's state and ShowOwnText.
#include "core/shown_line.h"

#include "core/app_state.h"
#include "core/display_messages.h"
#include "core/log_file.h"

#include <atomic>
#include <string>

// Written by each writer after its text has gone to the display, read by Zelvon's own writers
// before theirs and by a receive thread as it starts and before each chunk.
static std::atomic<bool> g_lineOpen{false};

bool ShownLineOpen() {
    return g_lineOpen.load();
}

void SetShownLineOpen(bool open) {
    g_lineOpen = open;
}

void ClearShownLine() {
    g_lineOpen = false;
}

// `text` after a line feed when `lineBreak`, in one buffer: one log write, so nothing another
// thread logs can come between the two.
static std::string after_break(bool lineBreak, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    if (lineBreak)
        out.push_back('\n');
    out.append(text);
    return out;
}

void ShowOwnText(std::string_view shown, std::string_view logged) {
    // Nothing shown changes nothing on the display's line.
    const bool lineBreak = !shown.empty() && g_lineOpen.load();
    if (!shown.empty()) {
        // The display takes each piece up to its first line feed as one line: the line feed
        // that ends the open line goes on its own. A send that reached no window frees it.
        if (lineBreak)
            SendAppendText(g_app.display, CopyText("\n"));
        SendAppendText(g_app.display, CopyText(shown));
        g_lineOpen = shown.back() != '\n';
    }
    if (!logged.empty() && LogIsOpen()) {
        const std::string text = after_break(lineBreak, logged);
        LogWrite(text.data(), text.size());
    }
}
