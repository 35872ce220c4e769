// Searching backwards from the view: a match is brought to the lowest row in review mode and
// highlighted.
#pragma once

struct DisplayData;

// Upper-cases `text` in place, keeps a copy as the search text and searches. True if found.
bool SearchStart(DisplayData *d, char *text);
// Searches for the kept text from the line above the lowest row; false without one. The line
// on the lowest row is never looked at, and there is no wrap-around to the newest lines.
bool SearchNext(DisplayData *d);
