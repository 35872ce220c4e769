// Program entry: the user-interface thread's platform, then the system's own start-up.
#include "app/zelvon_main.h"
#include "platform/application.h"
#include "platform/fault_guard.h"

int main(int argc, char **argv) {
    PlatformInitialize(argc, argv);
    InstallShutdownSignals();
    InstallFaultHandlers();
    ExitProcessNow(RunZelvon());
}
