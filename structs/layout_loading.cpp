// Placeholders of the structure-formatting requests: they build nothing and say so.
#include "structs/layout_loading.h"

#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "resources/timer_ids.h"

void HandleParseHeaders(Window requester) {
    PostMsg(requester, UM_DONE, UM_PARSEHEADERS, 0);
}

void HandleFillStructList(Window requester) {
    PostMsg(requester, UM_DONE, UM_FILLSTRUCTLIST, 0);
}

void HandleFormatDump(Window requester) {
    PostMsg(requester, UM_DONE, UM_FORMATDUMP, 0);
}

void OnDumpCaptureTimer(Window engine) {
    StopTimer(engine, TID_DUMP_CAPTURE);
}

bool LastParseError(int *line, char *file, size_t size) {
    *line = 0;
    if (size)
        file[0] = '\0';
    return false;
}

Window LoadStructListDialog(Window) {
    return 0;
}

bool HeaderFilesDialogAvailable() {
    return false;
}
