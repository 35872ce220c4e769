// The fm command, the two ends of its capture, and UM_FORMATDUMP. All on the engine thread;
// the capture itself is the receive thread's.
#include "structs/dump_command.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "settings/user_profile.h"
#include "structs/dump_dialects.h"
#include "structs/dump_format.h"
#include "structs/layout_model.h"
#include "structs/line_output.h"
#include "structs/list_walk.h"
#include "structs/struct_dump_hook.h"
#include "structs/struct_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

// One line of work text: 399 characters and the terminating zero.
static constexpr size_t kWordSize = 400;

static const char kUnknownTag[] = "Unknown struct tag. Tags are case sensitive.\n";
static const char kNoCurrentStruct[] =
    "No current structure: choose one in the struct list (Alt+S) or name a tag after the "
    "address.\n";
static const char kNoAnswer[] = "No answer from the debugger within 10 seconds.\n";
static const char kNoSize[] = "Structure %s has no bytes to dump.\n";

// Set when a dump was requested, cleared by the UM_FORMATDUMP (or the time limit) that ends
// it; engine thread only.
static bool g_pending = false;

// The dump asked for (engine thread): its dialect, request and address word, and whether the
// capture that runs is that of the once-per-connection lines.
struct Asked {
    DumpDialect dialect = DIALECT_CLASSIC;
    std::string request; // with its carriage return
    std::string address;
    uint32_t length = 0;
    bool setupRunning = false;
    uint32_t setupOpen = 0; // the connection the lines went to
    // A list walk's read: its answer goes to the walk; on a pipe `complete` may end it early.
    bool walk = false;
    bool (*complete)(const char *text, size_t length) = nullptr;
};
static Asked g_asked;
// A walk's read on a pipe is looked at every kWalkPollMs while timer 381 runs; after
// kWalkPolls looks it ends as fm's does. The fill seen at the last look: an answer is taken as
// whole only when nothing more came between two looks.
static constexpr uint32_t kWalkPollMs = 10;
static constexpr uint32_t kWalkPolls = DUMP_PIPE_CAPTURE_MS / kWalkPollMs;
static uint32_t g_polls = 0;
static uint32_t g_polledFill = 0;

// The last fm or fl that started, which the word fm or fl alone repeats.
static std::string g_lastLine;

// The connection (g_link.openCount, 0: none) and dialect that last got the once-per-
// connection lines.
static uint32_t g_preparedOpen = 0;
static DumpDialect g_preparedDialect = DIALECT_CLASSIC;

// The next blank-separated word (runs of blanks are one separator, tabs are no blanks).
static const char *next_word(const char *p, char *word) {
    while (*p == ' ')
        ++p;
    size_t n = 0;
    while (p[n] && p[n] != ' ') {
        if (n + 1 < kWordSize)
            word[n] = p[n];
        ++n;
    }
    word[n < kWordSize ? n : kWordSize - 1] = '\0';
    return p + n;
}

static void stop_timers() {
    StopTimer(g_app.engine, TID_DUMP_CAPTURE);
    StopTimer(g_app.engine, TID_DUMP_ANSWER_LIMIT);
}

// Captures the answer to `text`, written in one write; false (and nothing outstanding) when
// the write failed.
static bool capture_answer(const std::string &text) {
    // The receive thread stores the fill after each copy into the text: reading it orders the
    // clearing after the last copy of a capture that a timer ended. Text and fill are cleared
    // before the mode lets the receive thread write again.
    (void)g_link.captureFill.load();
    if (g_link.captureText)
        std::memset(g_link.captureText, 0, CAPTURE_TEXT_SIZE);
    g_link.captureFill = 0;
    SetCaptureMode(CAPTURE_DUMP);
    if (!LinkSend(text.data(), text.size())) {
        PostMsg(g_app.engine, UM_LINKBROKEN, UM_SENDLINE, 0);
        SetCaptureMode(CAPTURE_NONE);
        g_pending = false;
        return false;
    }
    const bool poll = g_asked.walk && g_asked.complete && !g_asked.setupRunning;
    g_polls = 0;
    g_polledFill = 0;
    if (g_link.port.kind() == LINK_PIPE)
        StartTimer(g_app.engine, TID_DUMP_CAPTURE, poll ? kWalkPollMs : DUMP_PIPE_CAPTURE_MS);
    else
        StartTimer(g_app.engine, TID_DUMP_ANSWER_LIMIT, DUMP_ANSWER_LIMIT_MS);
    g_pending = true;
    return true;
}

static bool needs_setup(DumpDialect d) {
    const char *setup = DialectRules(d).setup;
    return setup && !(g_preparedOpen == g_link.openCount.load() && g_preparedOpen != 0 &&
                      DialectRules(g_preparedDialect).setup &&
                      std::strcmp(DialectRules(g_preparedDialect).setup, setup) == 0);
}

static bool is_word(const char *word, const char *lower) {
    return std::strlen(word) == 2 &&
           std::tolower(static_cast<unsigned char>(word[0])) == lower[0] &&
           std::tolower(static_cast<unsigned char>(word[1])) == lower[1];
}

static DumpStart start_fm(const char *line);

DumpStart StartStructDump(const char *line) {
    char command[kWordSize], addressWord[kWordSize];
    next_word(next_word(line, command), addressWord);
    std::string chosen(line);
    if (!addressWord[0] && (is_word(command, "fm") || is_word(command, "fl"))) {
        if (g_lastLine.empty()) {
            ShowLine("No fm or fl to repeat yet.\n", LogFormat::AsIs);
            return DumpStart::Failed;
        }
        chosen = g_lastLine;
        next_word(chosen.c_str(), command);
    }
    const DumpStart started =
        is_word(command, "fl") ? StartListWalk(chosen.c_str()) : start_fm(chosen.c_str());
    if (started == DumpStart::Started)
        g_lastLine = chosen;
    return started;
}

bool StartListCapture(DumpDialect d, const std::string &request,
                      bool (*complete)(const char *text, size_t length)) {
    g_dumpStruct = nullptr;
    g_asked = Asked{d, request, "", 0};
    g_asked.walk = true;
    g_asked.complete = complete;
    if (needs_setup(d)) {
        g_asked.setupRunning = true;
        g_asked.setupOpen = g_link.openCount.load();
        return capture_answer(DialectRules(d).setup);
    }
    return capture_answer(request);
}

static DumpStart start_fm(const char *line) {
    char command[kWordSize], addressWord[kWordSize], tag[kWordSize];
    const char *p = next_word(line, command);
    p = next_word(p, addressWord);
    next_word(p, tag);

    g_dumpStruct = nullptr;
    StructEntry *s = nullptr;
    if (tag[0]) {
        s = FindListedStruct(tag);
        if (!s) {
            ShowLine(kUnknownTag, LogFormat::NewLine);
            return DumpStart::Failed;
        }
    } else {
        s = g_currentStruct.load();
        if (!s) {
            ShowLine(kNoCurrentStruct, LogFormat::NewLine);
            return DumpStart::Failed;
        }
    }
    g_dumpStruct = s;

    // The classic request asks for the size as it stands (a declared-only structure asks for
    // l0ffffffff); the others ask for bytes that exist, as many as their rows fit.
    const DumpDialect dialect = CurrentDumpDialect();
    uint32_t length = uint32_t(s->size);
    if (dialect != DIALECT_CLASSIC) {
        if (s->size <= 0) {
            char text[kWordSize + 64];
            std::snprintf(text, sizeof text, kNoSize, s->name);
            ShowLine(text, LogFormat::NewLine);
            return DumpStart::Failed;
        }
        length = std::min(length, DialectRules(dialect).maxBytes);
    }
    g_asked = Asked{dialect, DumpRequest(dialect, addressWord, length), addressWord, length};
    if (needs_setup(dialect)) {
        g_asked.setupRunning = true;
        g_asked.setupOpen = g_link.openCount.load();
        return capture_answer(DialectRules(dialect).setup) ? DumpStart::Started : DumpStart::Failed;
    }
    return capture_answer(g_asked.request) ? DumpStart::Started : DumpStart::Failed;
}

bool StructDumpStart(const char *line, Window, RequestAnswer *answer) {
    *answer = StartStructDump(line) == DumpStart::Started ? AnswerLater() : AnswerNow(0);
    return true;
}

void ForgetRepeatedDump() {
    g_lastLine.clear();
}

bool DumpPending() {
    return g_pending;
}

uint32_t FormatDump() {
    g_pending = false;
    stop_timers();
    const StructEntry *s = g_dumpStruct;
    if (!s || !g_link.captureText || !g_link.dumpBytes)
        return 0;
    // Only the bytes below the fill count are read: the receive thread is done with them.
    const uint32_t fill = g_link.captureFill.load();
    const bool listing = g_profile.structFlags & USE_LISTING_PARSER;
    std::string_view command(g_asked.request);
    command.remove_suffix(1); // the carriage return
    const DumpAsked asked{g_asked.dialect, command, g_asked.address, g_asked.length};
    const uint32_t result = FormatDumpReply(s, g_link.captureText, fill, g_link.dumpBytes,
                                            DUMP_BYTES_SIZE, listing, EngineLineSink(), &asked);
    // On a pipe nothing may arrive after the dump to make the receive thread flush the log:
    // the dump goes to the disk now, not at the next output or the close.
    LogFlushIfPending();
    return result;
}

RequestAnswer HandleFormatDump(Window, MsgParam) {
    if (!DumpPending())
        return NoAnswer();
    if (g_asked.setupRunning) {
        // The debugger has answered the once-per-connection lines; what it said is not
        // shown (an echo and a prompt). Now the request.
        g_pending = false;
        stop_timers();
        g_asked.setupRunning = false;
        g_preparedOpen = g_asked.setupOpen;
        g_preparedDialect = g_asked.dialect;
        return capture_answer(g_asked.request) ? AnswerLater() : AnswerNow(0);
    }
    if (g_asked.walk) {
        g_pending = false;
        stop_timers();
        return ContinueListWalk();
    }
    return AnswerNow(FormatDump());
}

// A walk's read on a pipe: whether this look ends the capture (the answer is whole and the
// line quiet since the last look, or timer 381's time has passed).
static bool walk_poll_ends() {
    const uint32_t fill = g_link.captureFill.load();
    const bool quiet = fill != 0 && fill == g_polledFill;
    g_polledFill = fill;
    if (++g_polls >= kWalkPolls)
        return true;
    return quiet && g_asked.complete(g_link.captureText, fill);
}

void OnDumpCaptureTimer(Window engine, uint32_t id) {
    // Only the engine ends a capture on a pipe, so a walk may look at it while it runs.
    if (id == TID_DUMP_CAPTURE && g_pending && g_asked.walk && g_asked.complete &&
        !g_asked.setupRunning && g_link.captureMode.load() == CAPTURE_DUMP && g_link.captureText &&
        !walk_poll_ends())
        return;
    StopTimer(engine, id);
    if (!g_pending || g_link.captureMode.load() != CAPTURE_DUMP)
        return; // the capture has ended already; its UM_FORMATDUMP is on its way
    SetCaptureMode(CAPTURE_NONE);
    if (id == TID_DUMP_ANSWER_LIMIT && g_link.captureFill.load() == 0) {
        g_pending = false;
        stop_timers();
        if (g_asked.walk && !g_asked.setupRunning)
            EndListWalkUnanswered();
        else
            ShowLine(kNoAnswer, LogFormat::NewLine);
        PostMsg(g_app.client, UM_DONE, UM_FORMATDUMP, 0);
        return;
    }
    PostMsg(engine, UM_FORMATDUMP, g_app.client, 0);
}
