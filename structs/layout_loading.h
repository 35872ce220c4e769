// Engine requests of structure formatting: loading layouts, filling the struct list,
// formatting a captured dump. Until structure formatting is built they answer "nothing done".
#pragma once

#include "core/engine_request.h"

#include <cstddef>

RequestAnswer HandleParseHeaders(Window requester, MsgParam);   // answers 0
RequestAnswer HandleFillStructList(Window requester, MsgParam); // answers 0
RequestAnswer HandleFormatDump(Window requester, MsgParam);     // answers 0
// Timer 381 of the engine: the end of a dump capture on a pipe link.
void OnDumpCaptureTimer(Window engine);
// Where the last parse stopped; false when no parse failed.
bool LastParseError(int *line, char *file, size_t size);
// The modeless struct list dialog; 0 while structure formatting is not built.
Window LoadStructListDialog(Window owner);
// Whether the header-files dialog exists in this build.
bool HeaderFilesDialogAvailable();
