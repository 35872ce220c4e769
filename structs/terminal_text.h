// Terminal output as a line of text: what a terminal would show of a line that holds escape
// sequences, backspaces and redraws (a debugger's echo that redraws itself, styled output).
#pragma once

#include <string>
#include <string_view>

// Renders one line (no line feed in it): printable characters are written at a cursor that
// backspaces, carriage returns and the cursor sequences ESC[nD, ESC[nC, ESC[nG move, ESC[K
// erases (0 to the end, 1 to the cursor, 2 the whole line), ESC[nP deletes and ESC[n@
// inserts; every other escape sequence (colours, modes, titles) and control character is
// dropped. Trailing blanks are removed.
void RenderTerminalLine(std::string_view raw, std::string *out);
