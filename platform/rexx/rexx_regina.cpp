// The REXX seam over Regina's standard application interface. Regina does not implement the
// data-queue exit, so queue, push and queued() of a macro are served through its external
// data queues instead: before each run the host selects the run's own queue on the in-process
// queue service (rexx_queue_posix.cpp), and gives it up again afterwards.
#include "platform/rexx/rexx.h"

#include "platform/rexx/rexx_queue_server.h"

#define INCL_REXXSAA
#include <rexxsaa.h>

#include <csignal>
#include <cstring>
#include <string>

namespace {

// Regina installs its own handlers for SIGHUP, SIGINT and SIGTERM when a host registers and
// when a macro starts, and leaves them there. They would swallow the signals with which the
// desktop ends the program (and turn SIGHUP into an exit without saving the settings), so the
// program's own handlers are put back at once each time.
class KeepSignalHandlers {
  public:
    KeepSignalHandlers() {
        for (size_t i = 0; i < kCount; ++i)
            sigaction(kSignals[i], nullptr, &saved_[i]);
    }
    ~KeepSignalHandlers() { restore(); }
    KeepSignalHandlers(const KeepSignalHandlers &) = delete;
    KeepSignalHandlers &operator=(const KeepSignalHandlers &) = delete;
    void restore() const {
        for (size_t i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &saved_[i], nullptr);
    }

  private:
    static constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};
    static constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];
    struct sigaction saved_[kCount];
};

RexxHandlers g_handlers{};
std::string g_environment;
// The handlers the run on this thread keeps; null while no macro runs here.
thread_local const KeepSignalHandlers *t_signals = nullptr;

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

LONG on_init() {
    // The interpreter has set up its handlers by now; the macro runs with the program's.
    if (t_signals)
        t_signals->restore();
    return RXEXIT_HANDLED;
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
    KeepSignalHandlers keep;
    g_handlers = h;
    g_environment = environment;
    char *env = g_environment.data();
    // A second registration on the same thread finds the first one in place; Regina says so
    // with these codes (the handlers are the same functions, so that is as good as done).
    APIRET sub = RexxRegisterSubcomExe(env, subcommand_handler, nullptr);
    APIRET fn = RexxRegisterFunctionExe(const_cast<char *>(function), function_handler);
    APIRET ex = RexxRegisterExitExe(env, exit_handler, nullptr);
    bool subOk = sub == RXSUBCOM_OK || sub == RXSUBCOM_DUP || sub == RXSUBCOM_NOTREG;
    bool fnOk = fn == RXFUNC_OK || fn == RXFUNC_DEFINED;
    bool exOk = ex == RXEXIT_OK || ex == RXEXIT_DUP || ex == RXEXIT_NOTREG;
    return subOk && fnOk && exOk;
}

// Runs an in-storage program of the host's own in the macro's environment and returns what
// it returns.
std::string run_program(const std::string &program, const KeepSignalHandlers &keep) {
    std::string text = program;
    RXSTRING instore[2];
    MAKERXSTRING(instore[0], text.data(), ULONG(text.size()));
    MAKERXSTRING(instore[1], nullptr, 0);
    RXSYSEXIT exits[] = {{g_environment.data(), RXSIO}, {nullptr, RXENDLST}};
    short rc = 0;
    RXSTRING result;
    MAKERXSTRING(result, nullptr, 0);
    RexxStart(0, nullptr, const_cast<char *>("Zelvon data queue"), instore, g_environment.data(),
              RXSUBROUTINE, exits, &rc, &result);
    std::string answer(view(result));
    if (result.strptr)
        RexxFreeMemory(result.strptr);
    if (instore[1].strptr)
        RexxFreeMemory(instore[1].strptr);
    keep.restore();
    return answer;
}

RexxRunResult RexxRunMacro(const char *path, std::string_view argument) {
    KeepSignalHandlers keep;
    RexxQueueServer queue(g_handlers);
    if (!queue.start())
        return RexxRunResult::NoQueueService;
    // The current queue is the interpreter thread's and outlasts a run, so a program of its
    // own selects the run's queue before the macro starts, and another gives it up afterwards.
    // (Selecting it from inside the macro's run, in an initialisation exit, makes Regina 3.6
    // crash on a later parse source.)
    const std::string &name = queue.queueName();
    const std::string selected =
        run_program("call rxqueue 'Set', '" + name + "'\nreturn rxqueue('Get')\n", keep);
    if (selected != name) {
        // Without its queue a macro's commands would vanish into the interpreter's own.
        run_program("call rxqueue 'Set', 'SESSION'\n", keep);
        return RexxRunResult::NoQueueService;
    }

    // An empty argument is still one argument: only a missing string means an omitted one.
    std::string arg(argument);
    RXSTRING args[1];
    MAKERXSTRING(args[0], arg.data(), ULONG(arg.size()));
    RXSYSEXIT exits[] = {
        {g_environment.data(), RXSIO}, {g_environment.data(), RXINI}, {nullptr, RXENDLST}};
    short rc = 0;
    RXSTRING result;
    MAKERXSTRING(result, nullptr, 0);
    t_signals = &keep;
    RexxStart(1, args, const_cast<char *>(path), nullptr, g_environment.data(), RXSUBROUTINE, exits,
              &rc, &result);
    t_signals = nullptr;
    if (result.strptr)
        RexxFreeMemory(result.strptr);
    keep.restore();

    run_program("call rxqueue 'Set', 'SESSION'\n", keep);
    queue.stop();
    return RexxRunResult::Ran;
}
