// The macro tests' stage: a real engine thread running command dispatch and the macro host
// with the real Regina library, a real entry field, recorders for the client and the display,
// and a real link (pseudo-terminal or Unix socket) to the simulator or a scripted peer.
#pragma once

#include "app/app_state.h"
#include "app/client_messages.h"
#include "app/engine_messages.h"
#include "display/append_batch.h"
#include "display/display_messages.h"
#include "link/command_dispatch.h"
#include "link/link_control.h"
#include "link/link_state.h"
#include "macro/macro_registration.h"
#include "output/log_file.h"
#include "platform/application.h"
#include "platform/frame.h"
#include "platform/test_devices.h"
#include "platform/thread.h"
#include "platform/window.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace macrotest {

inline const std::string kSimulator = ZELVON_BINARY_DIR "/tools/zelvon-sim/zelvon-sim";
inline const std::string kMacros = ZELVON_SOURCE_DIR "/macros";

// What the windows were given. The display's text from the macro host (UM_APPENDTEXT, sent by
// the engine) is kept apart from the debugger's own output (UM_APPENDBATCH, posted by the
// receive thread in CAPTURE_NONE).
struct Record {
    std::mutex lock;                 // the engine thread writes `engine`
    std::string said;                // everything the macro host showed, in order
    std::vector<std::string> pieces; // the same, one entry per UM_APPENDTEXT
    std::string shown;               // debugger output outside macros
    std::vector<std::pair<MsgParam, MsgParam>> done;
    std::vector<Msg> engine; // alerts the engine posted to itself
};

inline Record &Rec() {
    static Record r;
    return r;
}

inline MsgResult TESTCLIENTPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg == UM_DONE) {
        Rec().done.emplace_back(mp1, mp2);
        return 0;
    }
    return DefaultProc(w, msg, mp1, mp2);
}

inline MsgResult TESTDISPLAYPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case UM_APPENDTEXT: {
        char *text = reinterpret_cast<char *>(mp1);
        Rec().said += text;
        Rec().pieces.emplace_back(text);
        std::free(text);
        return 1;
    }
    case UM_APPENDBATCH: {
        auto *batch = reinterpret_cast<AppendBatch *>(mp1);
        for (char *p : batch->pieces)
            Rec().shown += p;
        delete batch;
        return 1;
    }
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

// The engine's part that matters here: its thread, the registration at creation, the
// dispatch of UM_SENDLINE and the alerts it posts to itself.
inline MsgResult TESTENGINEPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    switch (msg) {
    case MSG_CREATE: RegisterMacroHost(); return 0;
    case UM_SENDLINE: HandleSendLine(Window(mp1), mp2); return 0;
    case UM_FILENOTFOUND:
    case UM_LINKBROKEN: {
        std::lock_guard lock(Rec().lock);
        Rec().engine.push_back(msg);
        return 0;
    }
    default: return DefaultProc(w, msg, mp1, mp2);
    }
}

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
        static bool registered = [] {
            RegisterWindowClass("TestMacroClient", TESTCLIENTPROC);
            RegisterWindowClass("TestMacroDisplay", TESTDISPLAYPROC);
            RegisterWindowClass("TestMacroEngine", TESTENGINEPROC);
            return true;
        }();
        (void)registered;
        frame_ = CreateStdFrame("TestMacroClient", 0, "macro", &client_);
        display_ = CreateWindow("TestMacroDisplay", client_, client_, 302, 0);
        entry_ = CreateEntryField(client_, 305, 400);
        EventSem ready;
        engineThread_ = Thread(64000, [&ready] {
            CreateMessageQueue();
            Window w = CreateObjectWindow("TestMacroEngine", 0);
            g_app.engine = w;
            ready.post();
            RunMessageLoop();
            DestroyWindow(w);
            DestroyMessageQueue();
        });
        ready.wait();
    }
    static void TearDownTestSuite() {
        PostMsg(g_app.engine, MSG_QUIT);
        engineThread_.join();
        g_app.engine = 0;
        DestroyWindow(frame_);
    }

    void SetUp() override {
        g_app.client = client_;
        g_app.display = display_;
        g_app.entry = entry_;
        g_profile.minSavedCommandLength = 2;
        g_profile.structFlags = 0;
        g_profile.baudRate = 9600;
        g_profile.dataBits = 8;
        g_profile.comTimeout = 10;
        g_profile.comSpecialTimeout = 25;
        g_profile.bufferLength = 512;
        g_link.captureQueue.lock = &g_link.captureLock;
        StringQueueClear(&g_link.captureQueue);
        g_link.captureMode = CAPTURE_NONE;
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        {
            std::lock_guard lock(Rec().lock);
            Rec().said.clear();
            Rec().pieces.clear();
            Rec().shown.clear();
            Rec().done.clear();
            Rec().engine.clear();
        }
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
        HandleOpenLink(client_);
        if (kind == Peer::ScriptSocket) {
            peer = server.accept(10000);
            ASSERT_TRUE(peer.valid());
        }
        ASSERT_TRUE(WaitFor([&] { return Rec().done.size() > before; }));
        ASSERT_EQ(Rec().done.back(), std::make_pair(MsgParam(UM_OPENLINK), MsgParam(1)));
        Rec().done.clear();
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

    std::vector<Msg> EngineAlerts() {
        std::lock_guard lock(Rec().lock);
        return Rec().engine;
    }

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
};

constexpr std::pair<MsgParam, MsgParam> kRan{UM_SENDLINE, 1};
constexpr std::pair<MsgParam, MsgParam> kNotFound{UM_SENDLINE, 0};

} // namespace macrotest
