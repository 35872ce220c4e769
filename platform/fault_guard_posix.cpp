// The fault guard: SIGSEGV, SIGBUS and SIGFPE inside a guarded call unwind to the guard as an
// exception (our code is built with -fnon-call-exceptions), so destructors of the abandoned
// frames still run and no lock stays held.
#include "platform/fault_guard.h"

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {
struct GuardUnwind {};

thread_local int t_depth = 0;

// The alternate stack lets the handler run even when the fault was a stack overflow. A stack
// set up by someone else (a sanitizer runtime) is kept; ours is taken down with its thread.
struct AltStack {
    std::vector<char> memory;
    bool ours = false;
    AltStack() {
        stack_t old{};
        if (sigaltstack(nullptr, &old) == 0 && !(old.ss_flags & SS_DISABLE))
            return;
        memory.resize(64 * 1024);
        stack_t ss{};
        ss.ss_sp = memory.data();
        ss.ss_size = memory.size();
        ours = sigaltstack(&ss, nullptr) == 0;
    }
    ~AltStack() {
        if (!ours)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
};

void EnsureAltStack() {
    thread_local AltStack stack;
}

void OnFault(int sig, siginfo_t *, void *) {
    if (t_depth > 0)
        throw GuardUnwind{};
    // Not ours to handle: die as the fault would have made us.
    signal(sig, SIG_DFL);
    raise(sig);
}
} // namespace

void InstallFaultHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_sigaction = OnFault;
        sigemptyset(&sa.sa_mask);
        // NODEFER: leaving the handler by unwinding skips sigreturn, which would otherwise
        // leave the signal blocked and make the next fault fatal.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE})
            sigaction(sig, &sa, nullptr);
    });
}

bool RunGuarded(const std::function<void()> &body) {
    InstallFaultHandlers();
    EnsureAltStack();
    ++t_depth;
    bool completed = true;
    try {
        body();
    } catch (const GuardUnwind &) {
        completed = false;
    }
    --t_depth;
    return completed;
}

void RaiseGuardAbort() {
    throw GuardUnwind{};
}
