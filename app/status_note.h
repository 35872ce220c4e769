// A short note after the title-bar status ("Not found") that goes again by itself.
#pragma once

#include "platform/ui/window.h"

#include <cstddef>

// The note the client shows when a search finds nothing.
inline constexpr char kNotFoundNote[] = "Not found";

// Shows `text` after the status for a few seconds (timer TID_STATUS_NOTE on the client).
void ShowStatusNote(Window client, const char *text);
// The client's timer: true if it was the note's, which then goes.
bool StatusNoteTimer(Window client, MsgParam id);
// Appends two blanks and the note to the status text in buf, when a note is shown.
void AppendStatusNote(char *buf, size_t size);
