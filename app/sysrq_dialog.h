// The SysRq dialog: the one key the kernel's serial console takes after a break.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>

// Shows the prompt and waits for the next key typed: a printable ASCII character ends the
// dialog and is returned; Esc or Cancel returns 0.
uint32_t RunSysRqDialog(Window owner);
MsgResult SYSRQDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
