// Copying the marked lines to the clipboard.
#pragma once

#include "display/display_data.h"

#include <cstddef>

constexpr size_t kClipTextLimit = 65000;

// Puts the marked lines on the clipboard, each without trailing blanks and ended by CR LF,
// as long as they fit in kClipTextLimit bytes. False if nothing is marked.
bool CopyMarked(DisplayData *d);
