// The engine request UM_PRINTMARKED: the marked text copied into the engine's own block, then
// printed, so new output or a new mark during the job does not change it.
#include "output/printing.h"

#include "core/app_state.h"
#include "core/display_messages.h"
#include "output/print_text.h"

#include <memory>

MsgResult PrintMarked(Window display) {
    size_t size = SendMarkedSize(display);
    if (size == 0)
        return 0;
    auto block = std::make_unique<char[]>(size);
    // The mark can have gone between the two sends; an empty job is no print.
    if (SendGetMarked(display, std::span<char>(block.get(), size)) <= 1)
        return 0;
    return PrintText(block.get(), size) == PRINT_DONE ? 1 : 0;
}

RequestAnswer HandlePrintMarked(Window, MsgParam) {
    return AnswerNow(PrintMarked(g_app.display));
}
