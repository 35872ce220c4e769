// The fm command, the two ends of its capture, and UM_FORMATDUMP. All on the engine thread;
// the capture itself is the receive thread's.
#include "structs/dump_command.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "settings/user_profile.h"
#include "structs/dump_format.h"
#include "structs/layout_model.h"
#include "structs/line_output.h"
#include "structs/struct_dump_hook.h"
#include "structs/struct_list.h"

#include <cstdio>
#include <cstring>

// One line of work text: 399 characters and the terminating zero.
static constexpr size_t kWordSize = 400;

static const char kUnknownTag[] = "Unknown struct tag. Tags are case sensitive.\n";
static const char kNoCurrentStruct[] =
    "No current structure: choose one in the struct list (Alt+S) or name a tag after the "
    "address.\n";
static const char kNoAnswer[] = "No answer from the debugger within 10 seconds.\n";

// Set when a dump was requested, cleared by the UM_FORMATDUMP (or the time limit) that ends
// it; engine thread only.
static bool g_pending = false;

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

DumpStart StartStructDump(const char *line) {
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

    SetCaptureMode(CAPTURE_DUMP);
    if (g_link.captureText)
        std::memset(g_link.captureText, 0, CAPTURE_TEXT_SIZE);
    g_link.captureFill = 0;

    char request[kWordSize + 32];
    const int n =
        std::snprintf(request, sizeof request, "db %s l0%x\r", addressWord, unsigned(s->size));
    if (!LinkSend(request, size_t(n))) {
        PostMsg(g_app.engine, UM_LINKBROKEN, UM_SENDLINE, 0);
        SetCaptureMode(CAPTURE_NONE);
        return DumpStart::Failed;
    }
    if (g_link.kind == LINK_PIPE)
        StartTimer(g_app.engine, TID_DUMP_CAPTURE, DUMP_PIPE_CAPTURE_MS);
    else
        StartTimer(g_app.engine, TID_DUMP_ANSWER_LIMIT, DUMP_ANSWER_LIMIT_MS);
    g_pending = true;
    return DumpStart::Started;
}

bool StructDumpStart(const char *line, Window, RequestAnswer *answer) {
    *answer = StartStructDump(line) == DumpStart::Started ? AnswerLater() : AnswerNow(0);
    return true;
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
    return FormatDumpReply(s, g_link.captureText, fill, g_link.dumpBytes, DUMP_BYTES_SIZE, listing,
                           EngineLineSink());
}

RequestAnswer HandleFormatDump(Window, MsgParam) {
    if (!DumpPending())
        return NoAnswer();
    return AnswerNow(FormatDump());
}

void OnDumpCaptureTimer(Window engine, uint32_t id) {
    StopTimer(engine, id);
    if (!g_pending || g_link.captureMode.load() != CAPTURE_DUMP)
        return; // the capture has ended already; its UM_FORMATDUMP is on its way
    SetCaptureMode(CAPTURE_NONE);
    if (id == TID_DUMP_ANSWER_LIMIT && g_link.captureFill.load() == 0) {
        g_pending = false;
        stop_timers();
        ShowLine(kNoAnswer, LogFormat::NewLine);
        PostMsg(g_app.client, UM_DONE, UM_FORMATDUMP, 0);
        return;
    }
    PostMsg(engine, UM_FORMATDUMP, g_app.client, 0);
}
