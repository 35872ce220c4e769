// Pasting into the command line: one line goes in at the cursor; a text of several lines is
// shown and asked about, then sent as that many commands, one after the other, each as if
// typed and entered.
#pragma once

#include "platform/ui/window.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The lines of a pasted text: split at line feeds, a carriage return before one (or a lone one)
// ending a line too; the empty piece after a final line ending does not count, so "a\n" is one
// line and "a\nb" two. Characters the command line cannot hold (other control characters)
// are left out.
std::vector<std::string> PastedLines(std::string_view text);
// The question before several lines are sent: "Send these N lines as N commands?" and the
// lines, as many as a box can show (`shownAtMost`), then how many more there are.
std::string PasteQuestion(const std::vector<std::string> &lines, size_t shownAtMost = 20);

// UM_PASTE on the client: pastes the text of the clipboard or the selection.
void PasteIntoCommandLine(Window client, std::string_view text);
// UM_PASTENEXT, and each time the client is enabled again: the next pasted line, when one
// waits and the client is idle, is put in the command line and entered.
void SendNextPastedLine(Window client);
bool PastedLinesWaiting();
// Break and Esc drop the pasted lines not yet sent.
void DropPastedLines();
