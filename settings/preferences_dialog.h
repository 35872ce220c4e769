// The "Preferences" dialog (480): one drop-down list per preference (a dropped link, line
// times, escape sequences, the dump dialect), and a hint of the dump dialect that the prompt
// seen last suggests.
#pragma once

#include "platform/ui/window.h"
#include "resources/dialog_ids.h"

#include <cstdint>
#include <string>
#include <string_view>

// Modal, owned by `owner`. `lastPrompt` is the newest line the display shows (normally the
// debugger's prompt); it only chooses the hint, never the dialect. 1: stored, 2: cancelled.
uint32_t RunPreferencesDialog(Window owner, std::string_view lastPrompt);
MsgResult PREFERENCESDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);

// The hint the dialog shows for a prompt: the prompt and the dialect it looks like, or that
// it looks like none.
std::string DialectHint(std::string_view lastPrompt);
