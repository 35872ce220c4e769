// Turns processor faults (access violation, integer divide by zero or overflow) and a raised
// abort inside a guarded call into a failed result, on the calling thread only.
#pragma once

#include <functional>

// Runs `body` under a guard. Returns true when it completed, false when a fault or
// RaiseGuardAbort() ended it; objects on the abandoned frames are destroyed as usual.
bool RunGuarded(const std::function<void()> &body);
// Abandons the innermost guarded call of this thread (the parser's abort signal).
[[noreturn]] void RaiseGuardAbort();
// Installs the fault handlers once per process (alternate signal stacks are per thread).
void InstallFaultHandlers();
// The locks of platform/os/thread.h report here, so that a fault that abandons a guarded call
// also lets go of what that call still holds (in reverse order of taking). Outside a guard
// they cost a check of a thread-local counter.
void GuardNoteLocked(void *lock, void (*unlock)(void *));
void GuardNoteUnlocked(void *lock) noexcept;
