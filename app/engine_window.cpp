// OBJECTWINPROC: the engine's invisible object window. Each message runs under the fault
// guard; requests answer their requester with UM_DONE.
#include "app/engine_window.h"

#include "app/app_state.h"
#include "app/client_messages.h"
#include "app/engine_messages.h"
#include "display/display_messages.h"
#include "link/command_dispatch.h"
#include "link/link_control.h"
#include "link/link_state.h"
#include "macro/macro_registration.h"
#include "output/log_file.h"
#include "output/log_requests.h"
#include "output/printing.h"
#include "platform/desktop.h"
#include "platform/fault_guard.h"
#include "platform/frame.h"
#include "platform/thread.h"
#include "settings/profile_load.h"
#include "structs/layout_loading.h"

#include <cstring>
#include <memory>

namespace {
constexpr uint32_t MENU_FILE = 377, MENU_EDIT = 376, MENU_PRINT_MARKED = 107,
                   MENU_PRINTER_SETUP = 108, MENU_HFILES = 327, MENU_STRUCT_LIST = 341;

void settle_print_queue() {
    // Two attempts; only a system without any queue clears the stored name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PrintProbe r = QueryPrintQueues();
        if (r == PrintProbe::Found)
            return;
        if (r == PrintProbe::Unavailable) {
            // Printing is not built in: neither command can do anything yet, and the
            // stored queue name is kept for when it is.
            EnableMenuItem(g_app.frame, MENU_PRINTER_SETUP, false);
            break;
        }
        g_profile.printQueueName[0] = '\0';
    }
    EnableMenuItem(g_app.frame, MENU_PRINT_MARKED, false);
}

MsgResult on_create(Window w) {
    g_app.engine = w;
    LowerThreadPriority(2);
    // The capture buffers live for the whole process.
    static auto captureText = std::make_unique<char[]>(CAPTURE_TEXT_SIZE);
    static auto dumpBytes = std::make_unique<uint8_t[]>(DUMP_BYTES_SIZE);
    g_link.captureText = captureText.get();
    g_link.dumpBytes = dumpBytes.get();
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
    settle_print_queue();
    SendMsg(g_app.display, UM_SETFONTSIZE, MsgParam(g_profile.displayFontSize));

    // The capture queue's lock and the events exist before the receive thread starts, so
    // its end can always be signalled.
    g_link.captureQueue.lock = &g_link.captureLock;
    g_link.receiveEnded.reset();
    g_link.lineAvailable.reset();
    g_link.replyArrived.reset();
    SendMsg(w, UM_OPENLINK, w);

    bool formatting = g_profile.structFlags & STRUCT_FORMATTING_ENABLED;
    EnableMenuItem(g_app.frame, MENU_STRUCT_LIST, formatting && g_app.structListDialog);
    // The header-files dialog comes with structure formatting; until then its command
    // would do nothing.
    EnableMenuItem(g_app.frame, MENU_HFILES, HeaderFilesDialogAvailable());
    if (formatting)
        SendMsg(w, UM_PARSEHEADERS, w);
    EnableMenuItem(g_app.frame, MENU_FILE, true);
    EnableMenuItem(g_app.frame, MENU_EDIT, true);
    return 0;
}

MsgResult on_close(Window w) {
    if (g_link.receiveThread.valid())
        CloseLinkForShutdown();
    SleepMs(900);
    if (LogIsOpen())
        LogClose();
    SendMsg(w, UM_SAVESETTINGS, 0);
    CloseProfile();
    DestroyWindow(g_app.structListDialog);
    DestroyWindow(g_app.display);
    DestroyWindow(g_app.entry);
    PostMsg(w, MSG_QUIT);
    return 0;
}

MsgResult on_test_fault(Window requester, MsgParam kind) {
    volatile int zero = 0;
    // Both volatile: the compiler may neither see the null nor drop the store.
    volatile int *volatile nowhere = nullptr;
    int result = 1;
    if (kind == 1)
        *nowhere = 1;
    else if (kind == 2)
        result = 1 / zero;
    PostMsg(requester, UM_DONE, UM_TEST_FAULT, MsgParam(result));
    return 0;
}

MsgResult dispatch(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg >= UM_ALERT_FIRST && msg <= UM_ALERT_LAST) {
        PostMsg(g_app.client, msg, mp1, mp2);
        return 0;
    }
    Window requester = Window(mp1);
    switch (msg) {
    case MSG_CREATE: return on_create(w);
    case MSG_CLOSE: return on_close(w);
    case MSG_TIMER:
        if (mp1 == TID_DUMP_CAPTURE)
            OnDumpCaptureTimer(w);
        return 0;
    case UM_DONE: return 0; // answers to the engine's own start-up requests
    case UM_SENDLINE: HandleSendLine(requester, mp2); return 0;
    case UM_OPENLINK: HandleOpenLink(requester); return 0;
    case UM_PARSEHEADERS: HandleParseHeaders(requester); return 0;
    case UM_FILLSTRUCTLIST: HandleFillStructList(requester); return 0;
    case UM_SAVESETTINGS: HandleSaveSettings(requester); return 0;
    case UM_OPENLOG: HandleOpenLog(requester, mp2); return 0;
    case UM_CLOSELOG: HandleCloseLog(requester); return 0;
    case UM_FORMATDUMP: HandleFormatDump(requester); return 0;
    case UM_PARSEERROR: PostMsg(g_app.client, UM_PARSEERROR); return 0;
    case UM_SEARCHAGAIN: HandleSearchAgain(requester); return 0;
    case UM_STARTMAKE: HandleStartMake(requester); return 0;
    case UM_PRINTMARKED: HandlePrintMarked(requester); return 0;
    case UM_TEST_HANG:
        SleepMs(unsigned(mp2));
        PostMsg(requester, UM_DONE, UM_TEST_HANG, 0);
        return 0;
    case UM_TEST_FAULT: return on_test_fault(requester, mp2);
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}
} // namespace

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
    PostMsg(g_app.client, UM_DONE, 0, 0);
    RunMessageLoop();
    PostMsg(g_app.client, MSG_QUIT);
    DestroyWindow(engine);
    g_app.engine = 0;
    DestroyMessageQueue();
}
