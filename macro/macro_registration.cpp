// Engine start-up's REXX registration: the host's handlers, by the names macros know them.
#include "macro/macro_registration.h"

#include "macro/macro_handlers.h"
#include "platform/rexx/rexx.h"

static const RexxHandlers kHandlers = {
    .command = MacroSubcommand,
    .function = MacroGetLine,
    .say = MacroSay,
    .trace = MacroSay,
    .terminalRead = MacroTerminalRead,
    .push = MacroPush,
    .queued = MacroQueued,
};

void RegisterMacroHost() {
    // The results are not examined: a macro that cannot reach a handler says so through the
    // interpreter's own messages.
    RexxRegisterHost("Zelvon", "getline", kHandlers);
}
