// The REXX seam over Regina's standard application interface. Regina does not implement the
// data-queue exit, so queue, push and queued() of a macro are served through its external
// data queues instead: for each run an initialisation exit selects the run's own queue on the
// in-process queue service (rexx_queue_posix.cpp) before the macro's first clause.
#include "platform/rexx.h"

#include "platform/rexx_queue_server.h"

#define INCL_REXXSAA
#include <rexxsaa.h>

#include <cstring>
#include <string>

namespace {

RexxHandlers g_handlers{};
std::string g_environment;
// The queue the run on this thread selects; empty while no macro runs here.
thread_local std::string t_queueName;

// Stores `text` as a result string: in the interpreter's buffer when it fits, otherwise in
// memory allocated the way the interface prescribes, which the interpreter then frees.
void set_result(PRXSTRING r, std::string_view text) {
    size_t room = r->strptr ? r->strlength : 0;
    if (text.size() + 1 > room) {
        auto *p = static_cast<char *>(RexxAllocateMemory(ULONG(text.size() + 1)));
        if (!p) {
            r->strlength = 0;
            return;
        }
        r->strptr = p;
    }
    if (!text.empty())
        std::memcpy(r->strptr, text.data(), text.size());
    r->strptr[text.size()] = '\0';
    r->strlength = ULONG(text.size());
}

std::string_view view(const RXSTRING &s) {
    return s.strptr ? std::string_view(s.strptr, s.strlength) : std::string_view();
}

APIRET APIENTRY subcommand_handler(PRXSTRING command, PUSHORT flags, PRXSTRING rc) {
    std::string_view answer = g_handlers.command ? g_handlers.command(view(*command)) : "0";
    *flags = RXSUBCOM_OK;
    set_result(rc, answer);
    return 0;
}

APIRET APIENTRY function_handler(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING value) {
    std::string text;
    uint32_t error = g_handlers.function ? g_handlers.function(argc, &text) : 40;
    if (error != 0)
        return error;
    set_result(value, text);
    return 0;
}

LONG on_output(LONG subfunction, PEXIT parameters) {
    auto *p = reinterpret_cast<RXSIOSAY_PARM *>(parameters);
    auto *out = subfunction == RXSIOSAY ? g_handlers.say : g_handlers.trace;
    if (!out)
        return RXEXIT_NOT_HANDLED;
    out(view(p->rxsio_string));
    return RXEXIT_HANDLED;
}

LONG on_terminal_read(PEXIT parameters) {
    // Both read exits carry their answer in the same place.
    auto *p = reinterpret_cast<RXSIOTRD_PARM *>(parameters);
    std::string line;
    if (g_handlers.terminalRead)
        g_handlers.terminalRead(&line);
    set_result(&p->rxsiotrd_retc, line);
    return RXEXIT_HANDLED;
}

// Selects the run's queue by running a one-clause program in this same interpreter thread:
// the selection is the thread's, so the macro that follows uses it. The program answers with
// the name in force, which must be the run's own.
LONG on_init() {
    if (t_queueName.empty())
        return RXEXIT_HANDLED;
    std::string program = "call rxqueue 'Set', '" + t_queueName + "'\nreturn rxqueue('Get')\n";
    RXSTRING instore[2];
    MAKERXSTRING(instore[0], program.data(), ULONG(program.size()));
    MAKERXSTRING(instore[1], nullptr, 0);
    RXSYSEXIT exits[] = {{g_environment.data(), RXSIO}, {nullptr, RXENDLST}};
    short rc = 0;
    RXSTRING result;
    MAKERXSTRING(result, nullptr, 0);
    RexxStart(0, nullptr, const_cast<char *>("data queue selection"), instore, g_environment.data(),
              RXSUBROUTINE, exits, &rc, &result);
    bool selected = view(result) == t_queueName;
    if (result.strptr)
        RexxFreeMemory(result.strptr);
    if (instore[1].strptr)
        RexxFreeMemory(instore[1].strptr);
    // Without its queue a macro's commands would vanish into the interpreter's own queue;
    // the interpreter reports this as a failure in a system service and runs nothing.
    return selected ? RXEXIT_HANDLED : RXEXIT_RAISE_ERROR;
}

LONG APIENTRY exit_handler(LONG function, LONG subfunction, PEXIT parameters) {
    switch (function) {
    case RXSIO:
        switch (subfunction) {
        case RXSIOSAY:
        case RXSIOTRC: return on_output(subfunction, parameters);
        case RXSIOTRD:
        case RXSIODTR: return on_terminal_read(parameters);
        default: return RXEXIT_NOT_HANDLED;
        }
    case RXINI: return subfunction == RXINIEXT ? on_init() : RXEXIT_NOT_HANDLED;
    default: return RXEXIT_NOT_HANDLED;
    }
}

} // namespace

bool RexxRegisterHost(const char *environment, const char *function, const RexxHandlers &h) {
    g_handlers = h;
    g_environment = environment;
    char *env = g_environment.data();
    // A second registration on the same thread finds the first one in place.
    APIRET sub = RexxRegisterSubcomExe(env, subcommand_handler, nullptr);
    APIRET fn = RexxRegisterFunctionExe(const_cast<char *>(function), function_handler);
    APIRET ex = RexxRegisterExitExe(env, exit_handler, nullptr);
    return (sub == RXSUBCOM_OK || sub == RXSUBCOM_DUP) &&
           (fn == RXFUNC_OK || fn == RXFUNC_DEFINED) && (ex == RXEXIT_OK || ex == RXEXIT_DUP);
}

RexxRunResult RexxRunMacro(const char *path, std::string_view argument) {
    RexxQueueServer queue(g_handlers);
    if (!queue.start())
        return RexxRunResult::NoQueueService;
    t_queueName = queue.queueName();

    // An empty argument is still one argument: only a missing string means an omitted one.
    std::string arg(argument);
    RXSTRING args[1];
    MAKERXSTRING(args[0], arg.data(), ULONG(arg.size()));
    RXSYSEXIT exits[] = {
        {g_environment.data(), RXSIO}, {g_environment.data(), RXINI}, {nullptr, RXENDLST}};
    short rc = 0;
    RXSTRING result;
    MAKERXSTRING(result, nullptr, 0);
    RexxStart(1, args, const_cast<char *>(path), nullptr, g_environment.data(), RXSUBROUTINE, exits,
              &rc, &result);
    if (result.strptr)
        RexxFreeMemory(result.strptr);

    t_queueName.clear();
    queue.stop();
    return RexxRunResult::Ran;
}
