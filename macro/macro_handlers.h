// The macro host's handlers: what host commands, getline, say and trace, terminal reads,
// queue and push, and queued() do while a macro runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How long queue and push wait at most for the debugger's reply to begin. A debugger echoes
// a command at once, so a peer silent for this long is not answering; the macro goes on
// rather than holding the disabled window for good.
constexpr uint32_t kReplyLimitMs = 5000;
// How long getline waits for the first captured line of a run.
constexpr uint32_t kGetLineWaitMs = 2000;

// Host command: does nothing; the macro's RC is "0".
std::string_view MacroSubcommand(std::string_view command);
// getline(): the oldest captured line, or "" once kGetLineWaitMs passed with no line captured
// since the run began, or when the capture queue is empty. Called with arguments it returns
// 40, the interpreter's "incorrect call to routine".
uint32_t MacroGetLine(size_t argc, std::string *value);
// say and trace output: the line and a line feed to the display and to the open log.
void MacroSay(std::string_view text);
// pull from the terminal and interactive-trace input: the empty string, at once.
void MacroTerminalRead(std::string *line);
// queue and push: the text, and a carriage return unless it holds 0x03, to the debugger;
// returns once its reply has begun (see the note in the source) or at the limit above.
void MacroPush(std::string_view text);
// queued(): the lines captured and not yet read.
uint32_t MacroQueued();
