// The values of structure pointers that fm and fl printed, by the line that shows them: a
// point-and-click on one of them types the fm command that follows the pointer instead of the
// word. The engine records each line as it prints it; the display asks with the line's text,
// which is the line's identity here (the display's slots are reused, the text is what both
// sides see).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The newest lines recorded are kept, as many as the display holds.
constexpr size_t kPointerWordLines = 10240;

// Records that `line` (as shown, without its line feed) holds a pointer's value at bytes
// [begin, end), followed by `command` ("fm 0x... TAG"). A line recorded again keeps its newest
// record; the oldest lines are forgotten past kPointerWordLines.
void NotePointerWord(std::string_view line, size_t begin, size_t end, std::string_view command);

// The command for a click at byte `column` of `line` (a line as the display holds it, which
// may hold text before the recorded one, such as a prompt the line continued). False when the
// click is on no recorded value.
bool PointerWordCommand(std::string_view line, size_t column, std::string *command);

// Forgets every record (a new load of layouts, the tests).
void ForgetPointerWords();
