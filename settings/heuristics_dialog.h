// The "Zelvon Heuristics" dialog (462): read time-outs, read size, delimiters, history length.
#pragma once

#include "platform/window.h"

#include <cstdint>

enum : uint32_t {
    DLG_HEURISTICS = 462,
    IDC_HEUR_COM_TIMEOUT = 463,
    IDC_HEUR_COM_SPECIAL_TIMEOUT = 464,
    IDC_HEUR_BUFFER_LENGTH = 465,
    IDC_HEUR_DELIMITERS = 469,
    IDC_HEUR_MIN_COMMAND = 343,
};

constexpr uint32_t DELIMITERS_TEXT_LIMIT = 31;
constexpr uint32_t MIN_COMMAND_TEXT_LIMIT = 2;
constexpr int32_t MIN_COMMAND_LENGTH_MAX = 50;

// Modal, owned by `owner`. 1: values stored, 2: cancelled.
uint32_t RunHeuristicsDialog(Window owner);
MsgResult HEURISTICSDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
