// ShowLine and EmitLine: heap copies sent to the display window, log writes, queue nodes.
#include "structs/line_output.h"

#include "core/app_state.h"
#include "core/display_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "core/string_queue.h"

#include <cstdlib>
#include <cstring>

void ShowLine(const char *text, LogFormat log) {
    const size_t n = std::strlen(text);
    // The display takes the copy; a send that reached no window frees it.
    SendAppendText(g_app.display, CopyText(std::string_view(text, n)));
    if (!LogIsOpen())
        return;
    // One write per line, so nothing the receive thread logs can come between.
    char *logged = static_cast<char *>(std::malloc(n + 2));
    std::memcpy(logged, text, n);
    size_t len = n;
    if (log == LogFormat::NewLine)
        logged[len++] = '\n';
    LogWrite(logged, len);
    std::free(logged);
}

void EmitLine(const char *text, LogFormat log) {
    switch (g_link.captureMode.load()) {
    case CAPTURE_NONE: ShowLine(text, log); return;
    case CAPTURE_MACRO: StringQueueAppend(&g_link.captureQueue, StringQueueNewNode(text)); return;
    default: return; // a dump is being captured: the line would only disturb it
    }
}
