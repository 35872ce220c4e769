// The macro tests' stage: a real engine thread running command dispatch and the macro host
// with the real Regina library, a real entry field, recorders for the client and the display,
// and a real link (pseudo-terminal or Unix socket) to the simulator or a scripted peer.
#pragma once

#include "app/command_line.h"
#include "app/engine_requests.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "core/shown_line.h"
#include "link/link_session.h"
#include "macro/macro_registration.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "resources/dialog_ids.h"
#include "settings/user_profile.h"
#include "tests/support/app_windows.h"
#include "tests/support/line_settings.h"
#include "tests/support/recording_window.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace macrotest {

using testkit::Posted;
using testkit::Record;
using testkit::RecordingFrame;
using testkit::RecordingWindow;

inline const std::string kSimulator = ZELVON_BINARY_DIR "/tools/zelvon-sim/zelvon-sim";
inline const std::string kMacros = ZELVON_SOURCE_DIR "/macros";

// The windows the macro host and the link talk to, made once for the whole suite.
struct Stage {
    std::unique_ptr<RecordingFrame> frame; // its client is the requester and the entry's parent
    std::unique_ptr<RecordingWindow> display;
    RecordingWindow *engine = nullptr; // lives on the engine thread
    Window entry = 0;
};

inline Stage &TheStage() {
    static Stage s;
    return s;
}

// What the windows were given. The display's text from the macro host (UM_APPENDTEXT, sent by
// the engine) is kept apart from the debugger's own output (UM_APPENDBATCH, posted by the
// receive thread in CAPTURE_NONE).
// Zelvon's own text begins a line of its own: after the debugger's unfinished prompt the first
// line a macro shows comes after a line feed, which is no part of what the macro said.
struct Seen {
    std::string said;                // everything the macro host showed, in order
    std::vector<std::string> pieces; // the same, one entry per UM_APPENDTEXT
    size_t breaks = 0;               // the line feeds put before them
    std::string shown;               // debugger output outside macros
    std::vector<std::pair<MsgParam, MsgParam>> done;
    std::vector<Msg> engine; // alerts the engine posted to itself
};

inline Seen Rec() {
    Seen seen;
    const Record display = TheStage().display->record();
    // A line feed alone that came while the display's newest line was unfinished is a break.
    for (size_t i = 0; i < display.texts.size(); ++i) {
        const std::string &t = display.texts[i];
        const size_t at = display.textsAt[i];
        const bool open = at > 0 ? display.shown[at - 1] != '\n' : display.openAtStart;
        if (t == "\n" && open) {
            ++seen.breaks;
            continue;
        }
        seen.pieces.push_back(t);
        seen.said += t;
    }
    for (const auto &batch : display.batches)
        for (const std::string &p : batch)
            seen.shown += p;
    for (const Posted &p : TheStage().frame->client().posted())
        if (p.msg == UM_DONE)
            seen.done.emplace_back(p.mp1, p.mp2);
    for (const Posted &p : TheStage().engine->posted())
        if (p.msg == UM_FILENOTFOUND || p.msg == UM_LINKBROKEN)
            seen.engine.push_back(p.msg);
    return seen;
}

inline void ClearSaid() {
    TheStage().display->clear();
}
inline void ClearDone() {
    TheStage().frame->client().clear();
}
inline void ClearEngineAlerts() {
    TheStage().engine->clear();
}

// Macros wait on the debugger and on time-outs of their own, so waits here allow 30 s.
inline bool WaitFor(const std::function<bool()> &done, int limitMs = 30000) {
    return ProcessEventsUntil(done, limitMs);
}

inline std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The peer on the other end of the link.
struct Peer {
    enum Kind { SimPty, SimSocket, ScriptPty, ScriptSocket } kind;
    const char *name;
};

inline void PrintTo(const Peer &p, std::ostream *os) {
    *os << p.name;
}

class MacroFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Stage &stage = TheStage();
        stage.frame = std::make_unique<RecordingFrame>();
        client_ = stage.frame->client();
        stage.display = std::make_unique<RecordingWindow>(ID_DISPLAY);
        display_ = *stage.display;
        entry_ = stage.entry = CreateEntryField(client_, ID_ENTRY, 400);
        // The engine's part that matters here: its thread, the registration at its start,
        // the dispatch of UM_SENDLINE and the alerts it posts to itself.
        EventSem ready;
        engineThread_ = Thread(64000, [&ready] {
            CreateMessageQueue();
            RegisterMacroHost();
            RecordingWindow engine(0, true);
            engine.hook = [](const Posted &p) {
                if (p.msg == UM_SENDLINE)
                    ServeRequest(UM_SENDLINE, Window(p.mp1), p.mp2);
            };
            TheStage().engine = &engine;
            g_app.engine = engine;
            ready.post();
            RunMessageLoop();
            TheStage().engine = nullptr;
            DestroyMessageQueue();
        });
        ready.wait();
    }
    static void TearDownTestSuite() {
        PostMsg(g_app.engine, MSG_QUIT);
        engineThread_.join();
        g_app.engine = 0;
        TheStage().display.reset();
        TheStage().frame.reset();
    }

    void SetUp() override {
        wire_.emplace(testkit::AppWindows{
            .client = client_, .display = display_, .entry = entry_, .engine = g_app.engine});
        testkit::UseTestLineSettings();
        g_profile.minSavedCommandLength = 2;
        g_profile.structFlags = 0;
        g_link.captureQueue.lock = &g_link.captureLock;
        StringQueueClear(&g_link.captureQueue);
        g_link.captureMode = CAPTURE_NONE;
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        // The display is new: no line of an earlier test goes on.
        TheStage().display->clear(true);
        ClearShownLine();
        ClearDone();
        ClearEngineAlerts();
        dir = MakeTestDir();
        ASSERT_FALSE(dir.empty());
        // Macros are looked for in the current directory first.
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        const char *path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        hadPath_ = path != nullptr;
        setenv("PATH", "/nonexistent-zelvon-test-dir", 1);
    }

    void TearDown() override {
        CloseLinkForShutdown();
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        LogClose();
        ProcessEvents(0);
        sim.terminate();
        pty.close();
        peer.close();
        server.close();
        if (hadPath_)
            setenv("PATH", oldPath_.c_str(), 1);
        else
            unsetenv("PATH");
        std::filesystem::current_path(oldCwd_);
        RemoveTestDir(dir);
        wire_.reset();
    }

    // Opens the link to a peer of the given kind; scripted peers are `pty` or `peer`.
    void Connect(Peer::Kind kind) {
        kind_ = kind;
        std::string name;
        switch (kind) {
        case Peer::SimPty:
        case Peer::SimSocket: {
            record = dir + "/sim.record";
            std::vector<std::string> argv = {kSimulator, "--record", record};
            if (kind == Peer::SimPty)
                argv.push_back("--pty");
            else
                argv.insert(argv.end(), {"--socket", dir + "/sim.sock"});
            ASSERT_TRUE(sim.start(argv));
            ASSERT_TRUE(sim.readLine(&name, 10000));
            break;
        }
        case Peer::ScriptPty:
            ASSERT_TRUE(pty.open());
            name = pty.slavePath();
            break;
        case Peer::ScriptSocket:
            name = dir + "/peer.sock";
            ASSERT_TRUE(server.listenUnix(name));
            break;
        }
        std::memset(g_profile.portName, 0, sizeof g_profile.portName);
        std::strncpy(g_profile.portName, name.c_str(), sizeof g_profile.portName - 1);
        size_t before = Rec().done.size();
        ServeRequest(UM_OPENLINK, client_, 0);
        if (kind == Peer::ScriptSocket) {
            peer = server.accept(10000);
            ASSERT_TRUE(peer.valid());
        }
        ASSERT_TRUE(WaitFor([&] { return Rec().done.size() > before; }));
        ASSERT_EQ(Rec().done.back(), std::make_pair(MsgParam(UM_OPENLINK), MsgParam(1)));
        ClearDone();
        if (kind == Peer::SimPty || kind == Peer::SimSocket) {
            ASSERT_TRUE(WaitFor([] { return Rec().shown == "##"; })) << Rec().shown;
        }
    }

    TestStream &script() {
        return kind_ == Peer::ScriptPty ? static_cast<TestStream &>(pty) : peer;
    }

    // Types a line into the entry field and submits it as Enter does, without waiting.
    void Submit(const std::string &line) {
        SetWindowText(entry_, line);
        PostMsg(g_app.engine, UM_SENDLINE, client_, 0);
    }
    // Submits a line and serves the user-interface thread until the engine answers it.
    std::pair<MsgParam, MsgParam> Type(const std::string &line, int limitMs = 60000) {
        size_t before = Rec().done.size();
        Submit(line);
        EXPECT_TRUE(WaitFor([&] { return Rec().done.size() > before; }, limitMs)) << line;
        if (Rec().done.size() <= before)
            return {0, 0};
        return Rec().done.back();
    }

    std::string Macro(const std::string &name, const std::string &text) {
        std::string path = dir + "/" + name;
        WriteFile(path, text);
        return path;
    }

    // What the simulator has received, once it holds as much as `expected` (or at the
    // limit); a short settling time lets stray bytes show too.
    std::string Received(const std::string &expected) { return Received(expected.size()); }
    std::string Received(size_t bytes) {
        WaitFor([&] { return ReadFile(record).size() >= bytes; }, 20000);
        ProcessEvents(100);
        return ReadFile(record);
    }

    void ExpectReceived(const std::string &expected) { EXPECT_EQ(Received(expected), expected); }

    std::vector<Msg> EngineAlerts() { return Rec().engine; }

    std::string dir, record;
    TestChild sim;
    TestPty pty;
    TestServer server;
    TestStream peer;

  private:
    static inline Window frame_ = 0, client_ = 0, display_ = 0, entry_ = 0;
    static inline Thread engineThread_;
    Peer::Kind kind_ = Peer::SimPty;
    std::filesystem::path oldCwd_;
    std::string oldPath_;
    bool hadPath_ = false;
    std::optional<testkit::WireAppWindows> wire_;
};

constexpr std::pair<MsgParam, MsgParam> kRan{UM_SENDLINE, 1};
constexpr std::pair<MsgParam, MsgParam> kNotFound{UM_SENDLINE, 0};

} // namespace macrotest
