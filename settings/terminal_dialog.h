// The "Terminal Settings" dialog (310): port or pipe name, bit rate, data bits and parity.
#pragma once

#include "platform/ui/window.h"
#include "resources/dialog_ids.h"

#include <cstdint>

// The fixed items of the two lists, blank-separated.
constexpr const char *PORT_LIST = "COM1 COM2 COM3 COM4  \\PIPE\\DMPFMT";
// Wider than the classic list, which ended at 19200: modern lines and the link take these.
// Any other rate the line can be set to may be typed.
constexpr const char *BIT_RATE_LIST = "300 1200 2400 4800 9600 19200 38400 57600 115200";
// portName holds at most this many characters.
constexpr uint32_t PORT_TEXT_LIMIT = 259;

// Modal, owned by `owner`; edits the live record. 1: settings stored (the caller reopens the
// link), 2: cancelled, nothing changed.
uint32_t RunTerminalSettingsDialog(Window owner);
MsgResult TERMINALDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);

// The bit-rate test of OK: true, with the rate to store, for a whole decimal number that the
// line can be set to; the empty text keeps `current` if the line can be set to that. Any
// other text (a piece of the list such as "96" or "0", blanks, words) is refused.
bool AcceptBitRate(const char *text, int32_t current, int32_t *rate);
