// The command line's paste and the pasted lines that wait to be sent.
#include "app/paste.h"

#include "app/entry_line.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "platform/ui/desktop.h"
#include "platform/ui/keys.h"

#include <deque>

// The user-interface thread's alone.
static std::deque<std::string> g_waiting;

std::vector<std::string> PastedLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            continue;
        }
        open = true;
        if (c == '\t')
            line.push_back(' ');
        else if (c >= 0x20 && c != 0x7F)
            line.push_back(char(c));
    }
    if (open)
        lines.push_back(std::move(line));
    return lines;
}

std::string PasteQuestion(const std::vector<std::string> &lines, size_t shownAtMost) {
    const std::string n = std::to_string(lines.size());
    std::string q = "Send these " + n + " lines as " + n + " commands?\n";
    for (size_t i = 0; i < lines.size() && i < shownAtMost; ++i)
        q += "\n" + lines[i];
    if (lines.size() > shownAtMost)
        q += "\n... and " + std::to_string(lines.size() - shownAtMost) + " more";
    return q;
}

// As Enter in the command line: the client's own Enter handling sends it.
static void enter(Window client) {
    SendMsg(client, MSG_KEY, KF_VIRTUALKEY, MakeKeyCode(VK_ENTER, 0));
}

void PasteIntoCommandLine(Window client, std::string_view text) {
    std::vector<std::string> lines = PastedLines(text);
    if (lines.empty() || g_app.busy.load())
        return;
    if (lines.size() == 1) {
        InsertEntryFieldText(g_app.entry, lines[0]);
        return;
    }
    if (!AskOkCancel(g_app.frame, "Zelvon", PasteQuestion(lines)))
        return;
    // The first line is typed where the cursor is, as a typed line would be; the others
    // follow, each once the one before has been answered.
    InsertEntryFieldText(g_app.entry, lines[0]);
    g_waiting.assign(std::make_move_iterator(lines.begin() + 1),
                     std::make_move_iterator(lines.end()));
    enter(client);
}

void SendNextPastedLine(Window client) {
    if (g_waiting.empty() || g_app.busy.load() || g_app.closing.load())
        return;
    const std::string line = std::move(g_waiting.front());
    g_waiting.pop_front();
    SetWindowText(g_app.entry, line);
    enter(client);
}

bool PastedLinesWaiting() {
    return !g_waiting.empty();
}

void DropPastedLines() {
    g_waiting.clear();
}
