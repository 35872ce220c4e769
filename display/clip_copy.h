// Copying the marked lines to the clipboard.
#pragma once

#include "core/owned_text.h"
#include "display/marks.h"
#include "display/scrollback.h"
#include "platform/ui/desktop.h"

#include <cstddef>

constexpr size_t kClipTextLimit = 65000;

// Puts the marked lines on the clipboard, each without trailing blanks and ended by CR LF,
// as long as they fit in kClipTextLimit bytes, and keeps the block it built in *kept. False
// if nothing is marked. The selection (`kind` Selection) gets them ended by a line feed alone,
// as X programs paste them.
bool CopyMarked(const DisplayMarks &m, const Scrollback &ring, OwnedText *kept,
                ClipboardKind kind = ClipboardKind::Clipboard);
