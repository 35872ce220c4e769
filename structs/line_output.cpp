// ShowLine and EmitLine: Zelvon's own lines to the display and the log, or queue nodes.
#include "structs/line_output.h"

#include "core/link_state.h"
#include "core/shown_line.h"
#include "core/string_queue.h"

#include <string>
#include <string_view>

void ShowLine(const char *text, LogFormat log) {
    const std::string_view shown(text);
    if (log == LogFormat::AsIs) {
        ShowOwnText(shown, shown);
        return;
    }
    std::string logged(shown);
    logged.push_back('\n');
    ShowOwnText(shown, logged);
}

void EmitLine(const char *text, LogFormat log) {
    switch (g_link.captureMode.load()) {
    case CAPTURE_NONE: ShowLine(text, log); return;
    case CAPTURE_MACRO: StringQueueAppend(&g_link.captureQueue, StringQueueNewNode(text)); return;
    default: return; // a dump is being captured: the line would only disturb it
    }
}
