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
