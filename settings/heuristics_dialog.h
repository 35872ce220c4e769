// The "Zelvon Heuristics" dialog (462): read time-outs, read size, delimiters, history length.
#pragma once

#include "platform/ui/window.h"
#include "resources/dialog_ids.h"

#include <cstdint>

constexpr uint32_t DELIMITERS_TEXT_LIMIT = 31;
constexpr uint32_t MIN_COMMAND_TEXT_LIMIT = 2;
constexpr int32_t MIN_COMMAND_LENGTH_MAX = 50;

// Modal, owned by `owner`. 1: values stored, 2: cancelled.
uint32_t RunHeuristicsDialog(Window owner);
MsgResult HEURISTICSDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
