// The display's newest line as its writers know it: whether it lacks its line feed, so that
// text Zelvon writes itself (fm's lines, the struct view, a macro's say, the link's notices)
// begins a line of its own instead of joining an unfinished prompt.
//
// Who writes the newest line: the receive thread (the debugger's text, only in CAPTURE_NONE),
// the engine (fm's output once its dump capture has ended, a macro's output while the macro
// captures, the link's notices while no receive thread runs) and the user-interface thread (the
// struct view). The debugger is quiet while the engine writes: fm prints after the line has
// gone quiet (that is what ended its capture), and a macro captures all the debugger says. Only
// text the debugger sends unasked while the struct view is shown can meet Zelvon's text, and
// then the worst is an empty line or a joined one, as the two texts would interleave anyway.
#pragma once

#include <string_view>

// Whether the newest line sent to the display lacks its line feed.
bool ShownLineOpen();
// The receive thread after each chunk it shows: the newest line is open or not.
void SetShownLineOpen(bool open);
// The newest line has ended (a line feed was sent, or the display was erased).
void ClearShownLine();

// Zelvon's own text to the display and, while a log file is open, to the log: `shown` and
// `logged`, each after a line feed when the newest line is open and `shown` is not empty. The
// line is open afterwards when `shown` does not end in a line feed.
void ShowOwnText(std::string_view shown, std::string_view logged);
