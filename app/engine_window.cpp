// OBJECTWINPROC: the engine's invisible object window. Each message runs under the fault
// guard; requests answer their requester with UM_DONE.
#include "app/engine_window.h"

#include "app/engine_requests.h"
#include "app/start_args.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "link/link_session.h"
#include "macro/macro_registration.h"
#include "output/printing.h"
#include "platform/os/fault_guard.h"
#include "platform/os/thread.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "resources/menu_ids.h"
#include "resources/timer_ids.h"
#include "settings/profile_load.h"
#include "settings/user_profile.h"
#include "structs/dump_command.h"
#include "structs/layout_loading.h"
#include "structs/struct_list.h"

#include <cstring>
#include <memory>

static MsgResult on_create(Window w) {
    g_app.engine = w;
    LowerThreadPriority(2);
    // The capture buffers live for the whole process.
    static auto captureText = std::make_unique<char[]>(CAPTURE_TEXT_SIZE);
    static auto dumpBytes = std::make_unique<uint8_t[]>(DUMP_BYTES_SIZE);
    g_link.captureText = captureText.get();
    g_link.dumpBytes = dumpBytes.get();
    ForgetRepeatedDump(); // the words fm and fl alone repeat only what this engine ran
    RegisterMacroHost();

    FramePlacement proposed = ProposedFramePlacement();
    WindowPlacement wp{};
    wp.flags = proposed.flags;
    wp.height = proposed.height;
    wp.width = proposed.width;
    wp.y = proposed.y;
    wp.x = proposed.x;
    LoadProfileAtStartup(wp, g_app.screenWidth, g_app.screenHeight, g_app.screens,
                         g_app.screenCount);
    ApplyStartOverrides(g_startOptions, &g_profile);
    SettlePrintQueue(g_app.frame);
    SendSetFontSize(g_app.display, g_profile.displayFontSize);

    // The capture queue's lock and the events exist before the receive thread starts, so
    // its end can always be signalled.
    g_link.captureQueue.lock = &g_link.captureLock;
    g_link.receiveEnded.reset();
    g_link.lineAvailable.reset();
    g_link.replyArrived.reset();
    SendMsg(w, UM_OPENLINK, w);

    bool formatting = g_profile.structFlags & STRUCT_FORMATTING_ENABLED;
    EnableMenuItem(g_app.frame, CMD_STRUCT_LIST, formatting && g_app.structListDialog);
    if (formatting)
        SendMsg(w, UM_PARSEHEADERS, w);
    EnableMenuItem(g_app.frame, MENU_FILE, true);
    EnableMenuItem(g_app.frame, MENU_EDIT, true);
    return 0;
}

// Lets what the receive thread sent last reach the display and the log before they close.
constexpr unsigned kCloseSettleMs = 900;

static MsgResult on_close(Window w) {
    CloseLinkForShutdown();
    SleepMs(kCloseSettleMs);
    if (LogIsOpen())
        LogClose();
    SendMsg(w, UM_SAVESETTINGS, 0);
    CloseProfile();
    DestroyWindow(g_app.structListDialog);
    DestroyWindow(g_app.display);
    SendMsg(g_app.client, UM_DROPHEXVIEW); // the client's own, on its thread
    DestroyWindow(g_app.entry);
    PostMsg(w, MSG_QUIT);
    return 0;
}

static MsgResult on_timer(Window w, MsgParam id) {
    if (id == TID_DUMP_CAPTURE || id == TID_DUMP_ANSWER_LIMIT)
        OnDumpCaptureTimer(w, uint32_t(id));
    else if (id == TID_LINK_REOPEN)
        OnLinkReopenTimer(w);
    return 0;
}

static MsgResult dispatch(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    // Alerts go on to the client by post, so the engine does not wait while a message box is open.
    // This test comes before the request table, so a handler registered for a code in this range
    // would not be reached from here.
    if (msg >= UM_ALERT_FIRST && msg <= UM_ALERT_LAST) {
        PostMsg(g_app.client, msg, mp1, mp2);
        return 0;
    }
    // For a request, mp1 is the requester and mp2 the argument. The sender gets 0 back even from
    // SendMsg; the handler's result travels only in UM_DONE.
    if (ServeRequest(msg, Window(mp1), mp2))
        return 0;
    switch (msg) {
    case MSG_CREATE: return on_create(w);
    case MSG_CLOSE: return on_close(w);
    case MSG_TIMER: return on_timer(w, mp1);
    case UM_DONE: return 0; // answers to the engine's own start-up requests
    case UM_PARSEERROR: PostMsg(g_app.client, UM_PARSEERROR); return 0;
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

MsgResult OBJECTWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    MsgResult result = 0;
    if (RunGuarded([&] { result = dispatch(w, msg, mp1, mp2); }))
        return result;
    // A fault abandons the handling where it stood; the requester gets no UM_DONE.
    SoundTone(660, 100);
    SleepMs(20);
    SoundTone(467, 100);
    SleepMs(20);
    return 0;
}

void EngineThread() {
    CreateMessageQueue();
    Window engine = CreateObjectWindow(ENGINE_CLASS, 0);
    // Code 0 marks the end of start-up, not the answer to a request: on it the client takes over
    // the display font, shows the frame at the profile's placement and enables input.
    PostMsg(g_app.client, UM_DONE, 0, 0);
    RunMessageLoop();
    // Posted only once the engine's loop has ended, so the client outlives the engine's closing
    // work unless its shutdown watchdog ends the process first.
    PostMsg(g_app.client, MSG_QUIT);
    DestroyWindow(engine);
    g_app.engine = 0;
    DestroyMessageQueue();
}
