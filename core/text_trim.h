// In-place trimming shared by dispatch, display, listing reader and macro host.
#pragma once

// Removes trailing carriage returns, blanks, line feeds and tabs.
char *TrimRight(char *text);
// Removes leading blanks, line feeds and backspaces (leading tabs stay).
char *TrimLeft(char *text);
