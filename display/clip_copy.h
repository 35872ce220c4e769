// Copying the marked lines to the clipboard.
#pragma once

#include "core/owned_text.h"
#include "core/utf8.h"
#include "display/marks.h"
#include "display/scrollback.h"
#include "platform/ui/desktop.h"

#include <cstddef>

constexpr size_t kClipTextLimit = 65000;

// Puts the marked lines on the clipboard, each without trailing blanks and ended by CR LF,
// as long as they fit in kClipTextLimit bytes, and keeps the block it built in *kept. False
// if nothing is marked. In Latin-1 the lines go as their bytes; in UTF-8 as the characters the
// display shows (a byte that is no part of a character as its Latin-1 one), in UTF-8, and the
// limit counts those bytes. The selection (`kind` Selection) gets them ended by a line feed
// alone, as X programs paste them.
bool CopyMarked(const DisplayMarks &m, const Scrollback &ring, TextEncoding encoding,
                OwnedText *kept, ClipboardKind kind = ClipboardKind::Clipboard);
