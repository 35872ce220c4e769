// The "Configure H Files" dialog: structure formatting on or off, the layout source, the
// integer size, the make command and output file; Apply runs the make and the load.
#pragma once

#include "platform/ui/window.h"
#include "resources/dialog_ids.h"

#include <cstdint>

// Dialog-private: store the controls' values in the settings record; 1, or 0 when the make
// output file name is empty.
enum : Msg { UM_STOREHFILES = MSG_USER + 14 };

// Modal on the live settings record. 1: OK, Apply with formatting off, or a load that ended
// after OK; 2: Cancel.
uint32_t RunHeaderFilesDialog(Window owner);
MsgResult HFILESDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
