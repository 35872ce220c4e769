// The "Terminal Settings" dialog (310): port or pipe name, bit rate, data bits and parity.
#pragma once

#include "platform/window.h"
#include "resources/dialog_ids.h"

#include <cstdint>

// The fixed items of the two lists, blank-separated.
constexpr const char *PORT_LIST = "COM1 COM2 COM3 COM4  \\PIPE\\DMPFMT";
// Wider than the classic list, which ended at 19200: modern lines and the link take these, and
// the bit-rate test below runs on this text, so 38400 passes while 110 and 230401 do not.
constexpr const char *BIT_RATE_LIST = "300 1200 2400 4800 9600 19200 38400 57600 115200";
// portName holds at most this many characters.
constexpr uint32_t PORT_TEXT_LIMIT = 259;

// Modal, owned by `owner`; edits the live record. 1: settings stored (the caller reopens the
// link), 2: cancelled, nothing changed.
uint32_t RunTerminalSettingsDialog(Window owner);
MsgResult TERMINALDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);

// 1 when `needle`, compared without regard to case, occurs anywhere in `haystack` (an empty
// needle always does), else 0.
int ContainsIgnoreCase(const char *needle, const char *haystack);
