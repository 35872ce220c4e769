// The fault guard: SIGSEGV, SIGBUS and SIGFPE inside a guarded call unwind to the guard as an
// exception (our code is built with -fnon-call-exceptions), so destructors of the abandoned
// frames still run. A fault inside a C library function is not one the calling frame expects:
// if that frame has no cleanups the unwinding passes it by, if it has some the C++ runtime
// gives up on the exception. The guard covers both: it lets go of the locks of
// platform/os/thread.h that a skipped cleanup left held, and it takes back control from a
// runtime that gave up (then the frames above that point are abandoned without cleanup).
#include "platform/os/fault_guard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <iterator>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace {
struct GuardUnwind {};

thread_local int t_depth = 0;
// The innermost guard's way back when the runtime gives up on its exception.
thread_local sigjmp_buf *t_jump = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

// A lock taken inside a guarded call, at the guard depth of the taking.
struct HeldLock {
    void *lock;
    void (*unlock)(void *);
    int depth;
};
thread_local std::vector<HeldLock> t_held;

// Lets go, newest first, of the locks that the abandoned call at `depth` or deeper still
// holds. Each unlock removes its own record.
void ReleaseHeldFrom(int depth) {
    while (!t_held.empty() && t_held.back().depth >= depth) {
        HeldLock h = t_held.back();
        h.unlock(h.lock);
    }
}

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

// The runtime calls this when the unwinding reaches a frame that cannot pass the exception on
// (a call it took for one that never throws). Only the guard's own exception is taken back.
[[noreturn]] void OnTerminate() {
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (t_jump && type && *type == typeid(GuardUnwind)) {
        abi::__cxa_end_catch(); // the runtime's catch of it, before it gave up
        siglongjmp(*t_jump, 1);
    }
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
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
        g_previousTerminate = std::set_terminate(OnTerminate);
    });
}

bool RunGuarded(const std::function<void()> &body) {
    InstallFaultHandlers();
    EnsureAltStack();
    sigjmp_buf jump;
    sigjmp_buf *const outer = t_jump;
    const int depth = ++t_depth;
    // Nothing set between here and a jump back is read after it, so no volatile is needed.
    if (sigsetjmp(jump, 0) != 0) {
        ReleaseHeldFrom(depth);
        t_jump = outer;
        t_depth = depth - 1;
        return false;
    }
    t_jump = &jump;
    bool completed = true;
    try {
        body();
    } catch (const GuardUnwind &) {
        completed = false;
        ReleaseHeldFrom(depth);
    }
    t_jump = outer;
    --t_depth;
    return completed;
}

void GuardNoteLocked(void *lock, void (*unlock)(void *)) {
    if (t_depth > 0)
        t_held.push_back({lock, unlock, t_depth});
}

void GuardNoteUnlocked(void *lock) noexcept {
    for (auto it = t_held.rbegin(); it != t_held.rend(); ++it)
        if (it->lock == lock) {
            t_held.erase(std::next(it).base());
            return;
        }
}

void RaiseGuardAbort() {
    throw GuardUnwind{};
}
