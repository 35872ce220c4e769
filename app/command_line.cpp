// Command line dispatch: fixed strings, the entry field's line, search again and make.
#include "app/command_line.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/text_trim.h"
#include "display/display_messages.h"
#include "macro/macro_hook.h"
#include "platform/command.h"
#include "platform/desktop.h"
#include "settings/user_profile.h"
#include "structs/struct_dump_hook.h"

#include <cctype>
#include <cstring>

// One line of work text: 399 characters and the terminating zero.
static constexpr size_t kLineSize = 400;

static void post_done(Window requester, Msg code, MsgResult result) {
    // A requester of 0 gets nothing: the post fails and the answer is dropped.
    PostMsg(requester, UM_DONE, code, result);
}

// Writes to the link; a failure is the one event that declares the link broken.
static void send_or_report(const char *bytes, size_t n) {
    if (!LinkSend(bytes, n))
        PostMsg(g_app.engine.load(), UM_LINKBROKEN, UM_SENDLINE, 0);
}

static void save_in_history(const char *text) {
    // The minimum is an unsigned count, so a length is compared without a sign.
    if (std::strlen(text) < g_profile.minSavedCommandLength)
        return;
    StringQueue *history = &g_app.history;
    if (!history->tail || std::strcmp(history->tail->text, text) != 0)
        StringQueueAppend(history, StringQueueNewNode(text));
    g_app.historyCursor = nullptr;
}

// The words are separated by runs of blanks; leading blanks do not make a word.
static const char *next_word(const char *p, size_t *len) {
    while (*p == ' ')
        ++p;
    size_t n = 0;
    while (p[n] && p[n] != ' ')
        ++n;
    *len = n;
    return p;
}

static bool is_structure_dump(const char *text) {
    if (!(g_profile.structFlags & STRUCT_FORMATTING_ENABLED))
        return false;
    size_t len = 0;
    const char *first = next_word(text, &len);
    if (len < 2 || std::tolower(static_cast<unsigned char>(first[0])) != 'f' ||
        std::tolower(static_cast<unsigned char>(first[1])) != 'm')
        return false;
    next_word(first + len, &len);
    return len > 0;
}

static void on_fixed_text(Window requester, const char *text) {
    send_or_report(text, std::strlen(text));
    post_done(requester, UM_SENDLINE, 0);
}

static void on_search(Window requester, char *text) {
    text[0] = ' ';
    TrimLeft(text);
    bool found = text[0] && SendMsg(g_app.display, UM_SEARCH, reinterpret_cast<MsgParam>(text));
    if (!found)
        SoundAlarm(Alarm::Note);
    post_done(requester, UM_SENDLINE, 0);
}

static void on_entry_line(Window requester) {
    // Room for the carriage return that a plain command gets.
    char text[kLineSize + 1] = {};
    GetWindowText(g_app.entry, text, kLineSize);
    save_in_history(text);
    SetWindowText(g_app.entry, "");

    if (is_structure_dump(text) && StructDumpStart(text, requester))
        return;

    TrimRight(text);
    TrimLeft(text);
    if (text[0] == '*') {
        if (RunMacroLine(text) == MACRO_NOT_FOUND) {
            PostMsg(g_app.engine.load(), UM_FILENOTFOUND);
            post_done(requester, UM_SENDLINE, 0);
            return;
        }
        // Every macro run ends with a lone carriage return to the debugger.
        text[0] = '\0';
    } else if (text[0] == '/') {
        on_search(requester, text);
        return;
    }

    size_t n = std::strlen(text);
    text[n++] = '\r';
    text[n] = '\0';
    send_or_report(text, n);
    SetWindowText(g_app.entry, "");
    post_done(requester, UM_SENDLINE, 1);
}

void HandleSendLine(Window requester, MsgParam fixedText) {
    if (fixedText)
        on_fixed_text(requester, reinterpret_cast<const char *>(fixedText));
    else
        on_entry_line(requester);
}

void HandleSearchAgain(Window requester) {
    if (!SendMsg(g_app.display, UM_SEARCHNEXT))
        SoundAlarm(Alarm::Note);
    post_done(requester, UM_SEARCHAGAIN, 0);
}

void HandleStartMake(Window requester) {
    // The profile's field is a fixed array; never read past it.
    char command[sizeof g_profile.makeCommand + 1] = {};
    std::memcpy(command, g_profile.makeCommand, sizeof g_profile.makeCommand);
    int status = command[0] ? RunCommandLine(command) : 0;
    post_done(requester, UM_STARTMAKE, static_cast<MsgResult>(status));
}
