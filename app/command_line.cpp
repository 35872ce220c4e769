// Command line dispatch: fixed strings, the entry field's line, search again and make.
#include "app/command_line.h"

#include "app/entry_line.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/text_trim.h"
#include "macro/macro_hook.h"
#include "platform/os/command.h"
#include "platform/ui/desktop.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "structs/struct_dump_hook.h"

#include <cctype>
#include <cstring>

// Whether a dropped link is about to be, or being, opened again by itself.
static bool waiting_for_reopen() {
    return g_link.linkDown != LINK_UP && g_preferences.reopenLink == REOPEN_ON;
}

// Writes to the link; a failure is the one event that declares the link broken. While a
// dropped link waits to be reopened the title already says so: a beep, not the alert and the
// Parameters dialog, whose OK would end the tries.
static void send_or_report(const char *bytes, size_t n) {
    if (LinkSend(bytes, n))
        return;
    if (waiting_for_reopen())
        SoundAlarm(Alarm::Note);
    else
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

// fm (any word that begins so) with an address, fl (that word alone) with its words, and
// either word alone, which repeats the last fm or fl.
static bool is_structure_dump(const char *text) {
    if (!(g_profile.structFlags & STRUCT_FORMATTING_ENABLED))
        return false;
    size_t len = 0;
    const char *first = next_word(text, &len);
    if (len < 2 || std::tolower(static_cast<unsigned char>(first[0])) != 'f')
        return false;
    const char second = char(std::tolower(static_cast<unsigned char>(first[1])));
    const size_t firstLen = len;
    next_word(first + len, &len);
    if (firstLen == 2 && (second == 'm' || second == 'l'))
        return true;
    return second == 'm' && len > 0;
}

// A search is served by the display alone, whatever the link does.
static bool is_local(const char *text) {
    while (*text == ' ' || *text == '\n' || *text == '\b')
        ++text;
    return *text == '/';
}

static RequestAnswer on_fixed_text(const char *text) {
    send_or_report(text, std::strlen(text));
    return AnswerNow(0);
}

// A search that ran and found nothing: the alarm, and the client shows "Not found" too.
static void search_failed() {
    SoundAlarm(Alarm::Note);
    PostMsg(g_app.client, UM_NOTFOUND);
}

static RequestAnswer on_search(char *text) {
    text[0] = ' ';
    TrimLeft(text);
    if (!text[0]) {
        SoundAlarm(Alarm::Note);
        return AnswerNow(0);
    }
    if (!SendSearch(g_app.display, text))
        search_failed();
    return AnswerNow(0);
}

static RequestAnswer on_entry_line(Window requester) {
    // Room for the carriage return that a plain command gets.
    char text[kEntryLineSize + 1] = {};
    TakeEntryLine(text, kEntryLineSize);
    save_in_history(text);

    // A line typed while a dropped link waits to be reopened goes nowhere: it stays in the
    // command line to be sent once the link is back.
    if (waiting_for_reopen() && !is_local(text)) {
        SetWindowText(g_app.entry, text);
        SoundAlarm(Alarm::Note);
        return AnswerNow(0);
    }

    RequestAnswer dump;
    if (is_structure_dump(text) && StructDumpStart(text, requester, &dump))
        return dump;

    TrimRight(text);
    TrimLeft(text);
    if (text[0] == '*') {
        if (RunMacroLine(text) == MACRO_NOT_FOUND) {
            PostMsg(g_app.engine.load(), UM_FILENOTFOUND);
            return AnswerNow(0);
        }
        // Every macro run ends with a lone carriage return to the debugger.
        text[0] = '\0';
    } else if (text[0] == '/') {
        return on_search(text);
    }

    size_t n = std::strlen(text);
    text[n++] = '\r';
    text[n] = '\0';
    // The command line was emptied when the line was taken, and nothing writes it while the
    // request runs; emptying it again would only keep the user-interface thread from the echo.
    send_or_report(text, n);
    return AnswerNow(1);
}

RequestAnswer HandleSendLine(Window requester, MsgParam fixedText) {
    if (fixedText)
        return on_fixed_text(FixedTextOf(fixedText));
    return on_entry_line(requester);
}

RequestAnswer HandleSearchAgain(Window, MsgParam) {
    if (!SendSearchNext(g_app.display))
        search_failed();
    return AnswerNow(0);
}

RequestAnswer HandleStartMake(Window, MsgParam) {
    // The profile's field is a fixed array; never read past it.
    char command[sizeof g_profile.makeCommand + 1] = {};
    std::memcpy(command, g_profile.makeCommand, sizeof g_profile.makeCommand);
    int status = command[0] ? RunCommandLine(command) : 0;
    return AnswerNow(static_cast<MsgResult>(status));
}
