// The "Configure H Files" dialog: structure formatting on or off, the layout source, the
// integer size, the make command and output file; Apply runs the make and the load.
#pragma once

#include "platform/window.h"

#include <cstdint>

enum : uint32_t {
    DLG_HEADER_FILES = 329,
    IDC_HF_ENABLE = 398,
    IDC_HF_PARSER_GROUP = 405,
    IDC_HF_LISTING = 412,
    IDC_HF_BUILTIN = 413,
    IDC_HF_INTSIZE_GROUP = 404,
    IDC_HF_INT2 = 410,
    IDC_HF_INT4 = 411,
    IDC_HF_MAKE_COMMAND = 403,
    IDC_HF_MAKE_OUTPUT = 409,
    IDC_HF_OK = 1,
    IDC_HF_APPLY = 334,
    IDC_HF_CANCEL = 2,
    IDC_HF_HELP = 390,
};

// Dialog-private: store the controls' values in the settings record; 1, or 0 when the make
// output file name is empty.
enum : Msg { UM_STOREHFILES = MSG_USER + 14 };

// Modal on the live settings record. 1: OK, Apply with formatting off, or a load that ended
// after OK; 2: Cancel.
uint32_t RunHeaderFilesDialog(Window owner);
MsgResult HFILESDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
