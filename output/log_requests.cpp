// The engine's log-file requests: open or close the log and tell the client and requester.
#include "output/log_requests.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/log_file.h"
#include "settings/user_profile.h"

#include <cstring>

// The title bar's "Logging" follows the log; the client hears of it before the requester.
static RequestAnswer answer(MsgResult result) {
    if (g_app.client)
        PostMsg(g_app.client, UM_STATUS, 0, 0);
    return AnswerNow(result);
}

RequestAnswer HandleOpenLog(Window, MsgParam button) {
    // The dialogs write the name from the user-interface thread; take a terminated copy so
    // a name that fills the whole array (from an edited profile) cannot run past it.
    char name[sizeof g_profile.logFileName];
    std::memcpy(name, g_profile.logFileName, sizeof name);
    name[sizeof name - 1] = '\0';
    const bool opened = LogOpen(name, button == LOG_APPEND_BUTTON);
    return answer(opened ? 1 : 0);
}

RequestAnswer HandleCloseLog(Window, MsgParam) {
    LogClose();
    return answer(1);
}
