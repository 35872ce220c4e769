// Process-level services of the window system: start-up, event pumping, exit, signals.
#pragma once

#include <functional>
#include <string>

// Creates the application object on the calling thread, which becomes the user-interface
// thread. Honours QT_QPA_PLATFORM (tests set "offscreen"). From then on a broken pipe (a log
// FIFO whose reader left, a link whose peer went away) fails the write instead of ending the
// process.
bool PlatformInitialize(int argc, char **argv);
// SIGTERM, SIGHUP, SIGINT and the end of the desktop session end the user-interface loop.
// One that arrives before the loop runs (during the start-up alert) ends it as it starts.
void InstallShutdownSignals();
// Whether such a signal has ended, or is to end, the user-interface loop.
bool ShutdownSignalled();
// The default font of dialogs and message boxes, as a user's desktop sets it (tests try more
// than one): an empty family keeps the family, 0 points the size. Returns the font before.
struct DefaultFont {
    std::string family;
    int points = 0;
};
DefaultFont SetDefaultFont(const DefaultFont &font);
// Serves the user-interface thread's events for about `ms` milliseconds.
void ProcessEvents(int ms);
// Serves events until `done` returns true or `timeoutMs` passed; returns done().
bool ProcessEventsUntil(const std::function<bool()> &done, int timeoutMs);
// Ends the process at once with `code`, without running destructors and without waiting for
// any stream another thread is writing.
[[noreturn]] void ExitProcessNow(int code);
