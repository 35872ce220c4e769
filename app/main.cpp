// Program entry: the command line, the user-interface thread's platform, then the system's
// own start-up.
#include "app/start_args.h"
#include "app/zelvon_main.h"
#include "platform/os/fault_guard.h"
#include "platform/os/link_device.h"
#include "platform/ui/application.h"
#include "settings/profile_load.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

static bool is_directory(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int main(int argc, char **argv) {
    const std::string program = argc > 0 && argv[0] ? argv[0] : "zelvon";
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Read before anything is opened: a bad argument shows no window and opens no port.
    const ParsedStart start = ParseStartArgs(args, is_directory, SerialBitRateSupported);
    switch (start.action) {
    case StartAction::Help: std::fputs(StartUsage(program).c_str(), stdout); return 0;
    case StartAction::Version: std::fputs(StartVersion(ZELVON_VERSION).c_str(), stdout); return 0;
    case StartAction::Bad:
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), start.error.c_str(),
                     ("Try '" + program + " --help' for more information.\n").c_str());
        return 2;
    case StartAction::Run: break;
    }
    g_startOptions = start.options;
    if (!start.options.profileDir.empty())
        SetProfileDirectory(start.options.profileDir);

    PlatformInitialize(argc, argv);
    InstallShutdownSignals();
    InstallFaultHandlers();
    ExitProcessNow(RunZelvon());
}
