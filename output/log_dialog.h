// The "Logfile Settings" dialog (100).
#pragma once

#include "platform/window.h"

// Runs the modal dialog owned by `owner`; 1 when it closed with a request done or nothing
// to do, 2 for Cancel.
uint32_t RunLogDialog(Window owner);
