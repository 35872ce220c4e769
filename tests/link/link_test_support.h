// Shared pieces of the link tests: recorder windows and a clean link state per test.
#pragma once

#include "app/engine_requests.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "display/display_messages.h"
#include "link/link_control.h"
#include "platform/application.h"
#include "platform/test_devices.h"
#include "platform/window.h"
#include "settings/user_profile.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace linktest {

struct Posted {
    Msg msg;
    MsgParam mp1, mp2;
};

// What one recorder window was given. Text pieces arrive in batches (one per read).
struct Sink {
    std::string shown;
    std::vector<std::string> pieces;
    size_t batches = 0;
    std::vector<Posted> posted;
    size_t count(Msg m) const {
        size_t n = 0;
        for (auto &p : posted)
            n += p.msg == m;
        return n;
    }
};

inline std::map<Window, Sink> &Sinks() {
    static std::map<Window, Sink> sinks;
    return sinks;
}

inline MsgResult SINKPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2) {
    if (msg < MSG_USER)
        return DefaultProc(w, msg, mp1, mp2);
    Sink &s = Sinks()[w];
    if (msg == UM_APPENDBATCH && w == g_app.display) {
        auto *batch = reinterpret_cast<AppendBatch *>(mp1);
        ++s.batches;
        for (char *p : batch->pieces) {
            s.pieces.emplace_back(p);
            s.shown += p;
        }
        delete batch; // frees the pieces and returns the sender's credit
        return 1;
    }
    s.posted.push_back({msg, mp1, mp2});
    return 1;
}

inline Window MakeSink() {
    static bool registered = RegisterWindowClass("ZelvonTestLinkSink", SINKPROC);
    (void)registered;
    Window w = CreateWindow("ZelvonTestLinkSink", 0, 0, 0, 0);
    Sinks()[w] = Sink();
    return w;
}

// Serves the user-interface thread until `done` holds; the limit only bounds a failing test.
inline bool WaitFor(const std::function<bool()> &done, int limitMs = 20000) {
    return ProcessEventsUntil(done, limitMs);
}

inline std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void SetPortName(const std::string &name) {
    std::memset(g_profile.portName, 0, sizeof g_profile.portName);
    std::strncpy(g_profile.portName, name.c_str(), sizeof g_profile.portName - 1);
}

// Every test starts with default line settings, recorder windows for the display, client and
// engine, an empty capture queue and no link; it ends with the link closed.
class LinkFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        g_profile.baudRate = 9600;
        g_profile.dataBits = 8;
        g_profile.parity = 0;
        g_profile.stopBits = 0;
        g_profile.comTimeout = 10;
        g_profile.comSpecialTimeout = 25;
        g_profile.bufferLength = 512;
        display = MakeSink();
        client = MakeSink();
        engine = MakeSink();
        requester = MakeSink();
        g_app.display = display;
        g_app.client = client;
        g_app.engine = engine;
        g_link.captureQueue.lock = &g_link.captureLock;
        StringQueueClear(&g_link.captureQueue);
        g_link.captureMode = CAPTURE_NONE;
        g_link.macroReadCount = 0;
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        g_link.lineAvailable.reset();
        g_link.replyArrived.reset();
        captureText.assign(CAPTURE_TEXT_SIZE, 0);
        g_link.captureText = captureText.data();
        g_link.captureFill = 0;
        dir = MakeTestDir();
        ASSERT_FALSE(dir.empty());
    }

    void TearDown() override {
        CloseLinkForShutdown();
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        g_link.captureMode = CAPTURE_NONE;
        g_link.captureText = nullptr;
        StringQueueClear(&g_link.captureQueue);
        LogClose();
        ProcessEvents(0);
        for (Window w : {display, client, engine, requester}) {
            DestroyWindow(w);
            Sinks().erase(w);
        }
        g_app.display = g_app.client = 0;
        g_app.engine = 0;
        RemoveTestDir(dir);
    }

    // Opens portName through the engine's request and checks the answer.
    bool OpenLink(const std::string &name) {
        SetPortName(name);
        size_t before = Sinks()[requester].count(UM_DONE);
        ServeRequest(UM_OPENLINK, requester, 0);
        WaitFor([&] { return Sinks()[requester].count(UM_DONE) > before; });
        auto &p = Sinks()[requester].posted.back();
        return p.msg == UM_DONE && p.mp1 == UM_OPENLINK && p.mp2 == 1;
    }

    std::vector<std::string> QueueTexts() {
        std::vector<std::string> out;
        std::lock_guard lock(g_link.captureLock);
        for (auto *n = g_link.captureQueue.head; n; n = n->next)
            out.emplace_back(n->text);
        return out;
    }

    Sink &shown() { return Sinks()[display]; }

    Window display = 0, client = 0, engine = 0, requester = 0;
    std::vector<char> captureText;
    std::string dir;
};

} // namespace linktest
