// Program entry: the user-interface thread's platform, then the system's own start-up.
#include "app/zelvon_main.h"
#include "platform/os/fault_guard.h"
#include "platform/ui/application.h"

int main(int argc, char **argv) {
    PlatformInitialize(argc, argv);
    InstallShutdownSignals();
    InstallFaultHandlers();
    ExitProcessNow(RunZelvon());
}
