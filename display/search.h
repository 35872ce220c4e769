// Searching backwards from the view: a match is brought to the lowest row in review mode and
// highlighted.
#pragma once

struct DisplayData;

// Upper-cases `text` in place (in UTF-8 its ASCII letters), keeps a copy as the search text
// and searches, reading the lines in the encoding in force. True if found.
bool SearchStart(DisplayData *d, char *text);
// Searches for the kept text from the line above the lowest row; false without one. The line
// on the lowest row is never looked at, and there is no wrap-around to the newest lines.
bool SearchNext(DisplayData *d);
