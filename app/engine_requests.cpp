// The request table of the engine's object window: one row per request code.
#include "app/engine_requests.h"

#include "app/command_line.h"
#include "core/client_messages.h"
#include "core/dialog_text.h"
#include "core/engine_messages.h"
#include "link/line_break.h"
#include "link/link_session.h"
#include "output/log_requests.h"
#include "output/printing.h"
#include "settings/preferences.h"
#include "settings/profile_load.h"
#include "settings/recent_ports.h"
#include "settings/user_profile.h"
#include "structs/dump_command.h"
#include "structs/layout_loading.h"
#include "structs/struct_list.h"

#include <array>
#include <atomic>
#include <string>

// The save, and a line in the display when it had to drop another program's preference
// lines to stay within what is read back.
static RequestAnswer save_settings(Window requester, MsgParam arg) {
    const RequestAnswer answer = HandleSaveSettings(requester, arg);
    if (const size_t dropped = TakePreferenceLinesDropped())
        ShowZelvonLine("--- " + ProfilePath() + ": " + std::to_string(dropped) +
                       (dropped == 1 ? " preference line" : " preference lines") +
                       " of another program dropped, the oldest first, to keep the preferences "
                       "within " +
                       std::to_string(PREFERENCES_VALUE_MAX) + " bytes ---\n");
    return answer;
}

// The open, and the name noted among the recent ones when it opened.
static RequestAnswer open_link(Window requester, MsgParam arg) {
    const RequestAnswer answer = HandleOpenLink(requester, arg);
    if (!answer.later && answer.result == 1)
        NoteRecentPort(FixedText(g_profile.portName));
    return answer;
}

// Finds the handler for a request code and runs it, looking first in a fixed table and then in a
// small table filled at run time. ServeRequest is the path a request takes: lookup, handler call
// on the calling thread, then UM_DONE to the requester unless the answer comes later.
// RegisterEngineRequest goes through the same lookup, so a code that is already served is refused.
struct RequestRow {
    Msg code;
    RequestHandler handler;
};

static constexpr RequestRow kRequests[] = {
    {UM_SENDLINE, HandleSendLine},         {UM_OPENLINK, open_link},
    {UM_PARSEHEADERS, HandleParseHeaders}, {UM_FILLSTRUCTLIST, HandleFillStructList},
    {UM_SAVESETTINGS, save_settings},      {UM_OPENLOG, HandleOpenLog},
    {UM_CLOSELOG, HandleCloseLog},         {UM_FORMATDUMP, HandleFormatDump},
    {UM_SEARCHAGAIN, HandleSearchAgain},   {UM_STARTMAKE, HandleStartMake},
    {UM_PRINTMARKED, HandlePrintMarked},   {UM_LINKDROPPED, HandleLinkDropped},
    {UM_SENDBREAK, HandleSendBreak},
};

// Additions are registered before the engine starts and read by it afterwards; a row is
// published by its handler, written last.
struct AddedRow {
    std::atomic<Msg> code{0};
    std::atomic<RequestHandler> handler{nullptr};
};
static std::array<AddedRow, 8> g_added;

RequestHandler FindRequestHandler(Msg code) {
    for (const RequestRow &r : kRequests)
        if (r.code == code)
            return r.handler;
    // The acquire load pairs with the release store in RegisterEngineRequest: once a handler is
    // seen, the code stored before it is visible too. Empty slots are skipped by their null
    // handler, so their code 0 never matches.
    for (const AddedRow &r : g_added)
        if (RequestHandler h = r.handler.load(std::memory_order_acquire); h && r.code == code)
            return h;
    return nullptr;
}

bool ServeRequest(Msg code, Window requester, MsgParam arg) {
    RequestHandler handler = FindRequestHandler(code);
    if (!handler)
        return false;
    RequestAnswer answer = handler(requester, arg);
    // A handler that answers later, as a started structure dump does, leaves its requester
    // waiting, and a client that disabled itself stays disabled until that UM_DONE comes.
    if (!answer.later)
        PostMsg(requester, UM_DONE, code, answer.result);
    return true;
}

bool RegisterEngineRequest(Msg code, RequestHandler handler) {
    if (!handler || FindRequestHandler(code))
        return false;
    for (AddedRow &r : g_added) {
        if (r.handler.load(std::memory_order_acquire))
            continue;
        r.code = code;
        r.handler.store(handler, std::memory_order_release);
        return true;
    }
    return false;
}
