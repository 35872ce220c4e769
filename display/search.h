// Case-insensitive search backwards through the ring from the line above the lowest row.
#pragma once

#include "display/display_data.h"

// Upper-cases `text` in place, keeps a copy as the search text and searches. True if found.
bool SearchStart(DisplayData *d, char *text);
// Searches for the kept text from the view's current position; false without one.
bool SearchNext(DisplayData *d);
