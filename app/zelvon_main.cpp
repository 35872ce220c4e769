// Process start (window classes, help, frame, loop) and the user-interface shutdown.
#include "app/zelvon_main.h"

#include "app/client_window.h"
#include "app/engine_window.h"
#include "core/app_state.h"
#include "display/display_window.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "resources/menu_ids.h"
#include "resources/resources.h"

#include <cstdio>
#include <sstream>

static constexpr const char *HELP_FILE = "ZELVON.HLP";
static constexpr int ENGINE_WAIT_MS = 16000, ENGINE_POLL_MS = 200;

std::string FindHelpFile(const char *name) {
    if (FileExists(name))
        return name;
    std::stringstream dirs(EnvironmentValue("DPATH"));
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty())
            continue;
        std::string path = dir + "/" + name;
        if (FileExists(path))
            return path;
    }
    std::string installed = InstalledDataDir() + "/" + name;
    if (FileExists(installed))
        return installed;
    // A program run from the build tree that made it uses the source tree's copy.
    if (std::string dir = BuildTreeDataDir(); !dir.empty()) {
        std::string source = dir + "/" + name;
        if (FileExists(source))
            return source;
    }
    return name;
}

// Where FindHelpFile looked, for the line below "Can't find ZELVON.HLP.", so a user knows
// where to put the file or which variable to set.
static std::string help_missing_reason(const std::string &path) {
    if (FileExists(path))
        return path + ": the file cannot be read";
    std::string where = "Looked in the current directory";
    if (std::string dpath = EnvironmentValue("DPATH"); !dpath.empty())
        where += ", in DPATH (" + dpath + ")";
    return where + " and in " + InstalledDataDir();
}

bool StartHelp(const std::string &path) {
    if (HelpLoad(path))
        return true;
    char text[300];
    std::snprintf(text, sizeof text, "Can't find %s.", HELP_FILE);
    const std::string shown = std::string(text) + "\n" + help_missing_reason(path);
    ShowMessageBox(0, "Zelvon", shown, BoxIcon::None);
    return false;
}

void RegisterZelvonClasses() {
    RegisterWindowClass(CLIENT_CLASS, CLIENTWINPROC);
    RegisterDisplayClass();
    RegisterWindowClass(ENGINE_CLASS, OBJECTWINPROC);
}

int RunZelvon() {
    InstallResourceLookup(ProgramResources());
    // Before the first message box: a path in it is read as the encoding preference says.
    SetUiEncodingSource(PreferredUiEncoding);
    RegisterZelvonClasses();

    g_app.helpAvailable = StartHelp(FindHelpFile(HELP_FILE));

    Window frame = CreateStdFrame(CLIENT_CLASS, ID_FRAME_RESOURCE, "Zelvon", nullptr);
    RunMessageLoop();

    // The loop also ends without the client's close handling (signals, the end of the
    // desktop session): the engine must still close, so the settings are saved. A signal
    // during the start-up alert ends it before the engine's window exists.
    if (!g_app.closing) {
        ProcessEventsUntil([] { return g_app.engine != 0 || !EngineThreadRunning(); },
                           ENGINE_WAIT_MS);
        PostMsg(g_app.engine, MSG_CLOSE);
    }
    DestroyWindow(frame);
    DestroyWindow(g_app.printDialog);
    // The engine may still send to windows of this thread while it closes.
    for (int waited = 0; waited < ENGINE_WAIT_MS && !WaitForEngineThread(0);
         waited += ENGINE_POLL_MS)
        ProcessEvents(ENGINE_POLL_MS);
    return 0;
}
