// A link that drops is opened again by itself: the receive thread reports the drop, the engine
// closes what is left and tries the same name again with a growing pause until it opens.
#pragma once

#include "core/engine_request.h"

#include <cstdint>
#include <string>

// The pauses between two tries: doubled after each failed one, up to the longest, so a name
// that stays away costs a failed open every few seconds and nothing more. A link that drops
// again within the longest pause of being reopened goes on from the pause it had reached.
constexpr uint32_t LINK_REOPEN_FIRST_MS = 250;
constexpr uint32_t LINK_REOPEN_LONGEST_MS = 4000;

// The receive thread of link number `openCount` ended without being asked to: marks the link
// down and posts UM_LINKDROPPED to the engine. Called on the receive thread.
void NoteLinkDropped(uint32_t openCount);
// UM_LINKDROPPED (mp1 = the engine itself, mp2 = the number of the link that dropped): a drop
// of an older link is ignored; otherwise the dropped link is closed and, unless the preference
// says no, the display is told and the first try is timed. Answers 0.
RequestAnswer HandleLinkDropped(Window requester, MsgParam openCount);
// Why the latest dropped link dropped (the read that ended its stream), in the user's terms.
std::string DroppedLinkReason();
// TID_LINK_REOPEN on the engine's window: one try, and the next one timed when it fails.
void OnLinkReopenTimer(Window engine);
// No more tries (a new UM_OPENLINK, shutdown); the next drop starts with the first pause.
void CancelLinkReopen();
// The name the link was opened under, which is the one tried again.
void NoteOpenedLinkName(const char *name);
// The title status of the link: "" while it is up.
const char *LinkStatusText();
