// Shared pieces of the settings and log tests: scratch directories, the live record kept to
// one test, the desktop recorder, and a driver that works a modal dialog from inside its loop.
#pragma once

#include "core/app_state.h"
#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "settings/profile_load.h"
#include "settings/user_profile.h"
#include "tests/support/app_windows.h"
#include "tests/support/recording_window.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace settingstest {

using namespace testkit;

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
  public:
    ScratchDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("zelvon-settings-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }
    std::string file(const std::string &name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// Works in `dir` for the scope, as the program works in its current directory.
class CurrentDir {
  public:
    explicit CurrentDir(const fs::path &dir) : saved_(fs::current_path()) { fs::current_path(dir); }
    ~CurrentDir() { fs::current_path(saved_); }

  private:
    fs::path saved_;
};

// Keeps the live record, the profile handle and the program's windows of one test to itself.
class LiveRecordGuard {
  public:
    LiveRecordGuard() : saved_(g_profile) {}
    ~LiveRecordGuard() {
        CloseProfile();
        g_profile = saved_;
    }

  private:
    UserProfileStruct saved_;
    WireAppWindows windows_; // as they were, put back at the end
};

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string &path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline WindowPlacement Placement(int32_t x, int32_t y, int32_t width, int32_t height) {
    WindowPlacement p{};
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    return p;
}

// A record in which every byte differs from the defaults (and from zero), with a placement
// that fits a 1920 x 1080 screen.
inline UserProfileStruct PatternRecord() {
    UserProfileStruct r;
    auto *bytes = reinterpret_cast<unsigned char *>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        bytes[i] = static_cast<unsigned char>(0x80 | ((i * 7 + 3) & 0x7F));
    r.windowPlacement.x = 100;
    r.windowPlacement.y = 80;
    r.windowPlacement.width = 800;
    r.windowPlacement.height = 600;
    return r;
}

// Message boxes and alarms, recorded instead of shown or rung.
struct DesktopLog {
    std::vector<std::string> boxes; // "caption|text"
    std::vector<Alarm> alarms;
    std::vector<Window> activeAtBox; // the modal dialog running when each box appeared
    std::vector<std::string> events; // alarms and boxes in the order they came
};

class RecordDesktop {
  public:
    explicit RecordDesktop(DesktopLog *log) {
        DesktopRecorder r;
        r.alarm = [log](Alarm a) {
            log->alarms.push_back(a);
            log->events.push_back("alarm " + std::to_string(int(a)));
        };
        r.tone = [](uint32_t, uint32_t) {};
        r.box = [log](std::string_view caption, std::string_view text, BoxIcon icon) {
            EXPECT_EQ(icon, BoxIcon::None);
            log->boxes.push_back(std::string(caption) + "|" + std::string(text));
            log->activeAtBox.push_back(ActiveDialog());
            log->events.push_back("box " + std::string(text));
        };
        SetDesktopRecorder(r);
    }
    ~RecordDesktop() { SetDesktopRecorder(DesktopRecorder{}); }
};

// Opens a modal dialog with `run` and, from inside the dialog's loop, calls `script` with the
// dialog's handle. A script that leaves the dialog open fails the test, and the dialog is then
// cancelled so the test ends.
class ModalDriver {
  public:
    static uint32_t Drive(const std::function<uint32_t()> &run,
                          const std::function<void(Window)> &script) {
        static bool registered = RegisterWindowClass("ZelvonTestModalDriver", DRIVERPROC);
        (void)registered;
        Window driver = CreateWindow("ZelvonTestModalDriver", 0, 0, 0, 0);
        State state{script, 0, false, 0};
        SetWindowWord(driver, reinterpret_cast<uintptr_t>(&state));
        PostMsg(driver, MSG_USER, 0, 0);
        const uint32_t result = run();
        DestroyWindow(driver);
        EXPECT_TRUE(state.ran) << "the dialog never came up";
        return result;
    }

  private:
    struct State {
        std::function<void(Window)> script;
        int tries;
        bool ran;
        Window dlg;
    };
    static MsgResult DRIVERPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
        auto *s = reinterpret_cast<State *>(GetWindowWord(w));
        if (msg != MSG_USER || !s)
            return DefaultProc(w, msg, mp1, mp2);
        const Window dlg = ActiveDialog();
        if (!dlg) {
            // The loop may serve this before the dialog is up; look again a little later.
            if (++s->tries < 1000)
                PostMsg(w, MSG_USER, 0, 0);
            return 0;
        }
        s->ran = true;
        s->dlg = dlg;
        s->script(dlg);
        if (ActiveDialog() == dlg) {
            ADD_FAILURE() << "the script left the dialog open";
            DismissDialog(dlg, 0);
        }
        return 0;
    }
};

inline std::string ItemText(Window dlg, uint32_t id) {
    char buf[512];
    GetItemText(dlg, id, buf, sizeof buf);
    return buf;
}

inline std::vector<std::string> ListItems(Window dlg, uint32_t id) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < ListCount(dlg, id); ++i) {
        char buf[512];
        ListItemText(dlg, id, i, buf, sizeof buf);
        items.emplace_back(buf);
    }
    return items;
}

inline std::string SelectedText(Window dlg, uint32_t id) {
    const int32_t i = ListSelection(dlg, id);
    if (i < 0)
        return "<none>";
    char buf[512];
    ListItemText(dlg, id, i, buf, sizeof buf);
    return buf;
}

// The entries a list of numbers offers, as texts: `first` to `last` by `step`, or doubling
// from `first`.
inline std::vector<std::string> Numbers(int first, int last, int step, bool doubling = false) {
    std::vector<std::string> v;
    for (int n = first; n <= last; n = doubling ? n * 2 : n + step)
        v.push_back(std::to_string(n));
    return v;
}

// Selects the list item with this text, as a user picking it would.
inline bool SelectItem(Window dlg, uint32_t id, const std::string &text) {
    const std::vector<std::string> items = ListItems(dlg, id);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) {
            ListSelect(dlg, id, int32_t(i));
            return true;
        }
    return false;
}

} // namespace settingstest
