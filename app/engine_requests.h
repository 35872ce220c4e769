// The engine's requests: which handler serves each request code.
#pragma once

#include "core/engine_request.h"

// The handler of a request code; null when the code is no request of the engine.
RequestHandler FindRequestHandler(Msg code);
// Serves a request as the engine does: runs its handler and, unless the handler answers
// later, posts UM_DONE (code, result) to the requester (a requester of 0 hears nothing).
// False when the code is no request of the engine.
bool ServeRequest(Msg code, Window requester, MsgParam arg);
// Adds a request the program does not have (tests give the engine requests of their own); a
// code the program already serves keeps its handler. False when the code is taken or the
// table of additions is full.
bool RegisterEngineRequest(Msg code, RequestHandler handler);
