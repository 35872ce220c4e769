// Placeholders of the structure-formatting requests: they build nothing and say so.
#include "structs/layout_loading.h"

#include "resources/timer_ids.h"

RequestAnswer HandleParseHeaders(Window, MsgParam) {
    return AnswerNow(0);
}

RequestAnswer HandleFillStructList(Window, MsgParam) {
    return AnswerNow(0);
}

RequestAnswer HandleFormatDump(Window, MsgParam) {
    return AnswerNow(0);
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
