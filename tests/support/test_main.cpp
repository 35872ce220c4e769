// Test entry: the user-interface thread is the test's main thread, on the offscreen platform.
#include "platform/ui/application.h"
#include "resources/resources.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    ::testing::InitGoogleTest(&argc, argv);
    InstallResourceLookup(ProgramResources());
    if (!listing) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        PlatformInitialize(argc, argv);
    }
    return RUN_ALL_TESTS();
}

// Leak checking in sanitizer builds: a few system libraries keep allocations until exit;
// only leaks of our own code count.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libQt6Gui.so\n"
           "leak:libQt6Widgets.so\nleak:libQt6Core.so\n";
}
