// Wires test windows in as the program's own windows for one scope, and puts back what was
// there before when the scope ends.
#pragma once

#include "core/app_state.h"

namespace testkit {

struct AppWindows {
    Window frame = 0, client = 0, display = 0, entry = 0, engine = 0;
};

class WireAppWindows {
  public:
    explicit WireAppWindows(const AppWindows &wired) : saved_(current()) { install(wired); }
    // Leaves the windows as they are and only puts them back at the end.
    WireAppWindows() : saved_(current()) {}
    ~WireAppWindows() { install(saved_); }
    WireAppWindows(const WireAppWindows &) = delete;
    WireAppWindows &operator=(const WireAppWindows &) = delete;

  private:
    static AppWindows current() {
        return {g_app.frame, g_app.client, g_app.display, g_app.entry, g_app.engine.load()};
    }
    static void install(const AppWindows &w) {
        g_app.frame = w.frame;
        g_app.client = w.client;
        g_app.display = w.display;
        g_app.entry = w.entry;
        g_app.engine = w.engine;
    }

    AppWindows saved_;
};

} // namespace testkit
