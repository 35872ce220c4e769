// Shared pieces of the link tests: a clean link state per test, with recording windows in
// place of the display, client and engine.
#pragma once

#include "app/engine_requests.h"
#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "link/link_session.h"
#include "link/shown_text.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"
#include "tests/support/app_windows.h"
#include "tests/support/line_settings.h"
#include "tests/support/recording_window.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace linktest {

using namespace testkit;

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
        UseTestLineSettings();
        ResetPreferences();
        g_link.linkDown = LINK_UP;
        ClearShownLine(); // the display is new: no line of an earlier test goes on
        wire_.emplace(AppWindows{.client = client, .display = display, .engine = engine});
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
        wire_.reset();
        ResetPreferences();
        RemoveTestDir(dir);
    }

    // Opens portName through the engine's request and checks the answer.
    bool OpenLink(const std::string &name) {
        SetPortName(name);
        size_t before = requester.count(UM_DONE);
        ServeRequest(UM_OPENLINK, requester, 0);
        requester.waitFor(UM_DONE, before + 1);
        Posted p = requester.posted().back();
        return p.msg == UM_DONE && p.mp1 == UM_OPENLINK && p.mp2 == 1;
    }

    std::vector<std::string> QueueTexts() {
        std::vector<std::string> out;
        std::lock_guard lock(g_link.captureLock);
        for (auto *n = g_link.captureQueue.head; n; n = n->next)
            out.emplace_back(n->text);
        return out;
    }

    // The text shown so far, and how much of it, without copying a long flood.
    std::string shown() const { return display.shown(); }
    size_t shownSize() const {
        return display.read([](const Record &r) { return r.shown.size(); });
    }

    RecordingWindow display, client, engine, requester;
    std::optional<WireAppWindows> wire_;
    std::vector<char> captureText;
    std::string dir;
};

// A link over a Unix socket, opened as the engine opens a link name: reads are driven by
// data only, so each write of the peer is one read.
class SocketLink : public LinkFixture {
  protected:
    void SetUp() override {
        LinkFixture::SetUp();
        path = dir + "/dbg.sock";
        ASSERT_TRUE(server.listenUnix(path));
        ASSERT_TRUE(OpenLink(path));
        ASSERT_EQ(g_link.port.kind(), LINK_PIPE);
        peer = server.accept(10000);
        ASSERT_TRUE(peer.valid());
    }
    // Writes and waits until the display has at least `shownAfter` bytes.
    void Send(const std::string &bytes, size_t shownAfter) {
        ASSERT_TRUE(peer.write(bytes));
        ASSERT_TRUE(WaitFor([&] { return shownSize() >= shownAfter; })) << shown();
    }
    // Writes and waits until the receive thread has finished the read (macro mode counts it).
    void SendMacroRead(const std::string &bytes) {
        uint32_t before = g_link.macroReadCount;
        ASSERT_TRUE(peer.write(bytes));
        ASSERT_TRUE(WaitFor([&] { return g_link.macroReadCount > before; }));
    }
    std::string path;
    TestServer server;
    TestStream peer;
};

// The same with the log open, in the test's directory.
class LoggedSocketLink : public SocketLink {
  protected:
    void SetUp() override {
        SocketLink::SetUp();
        if (HasFatalFailure())
            return;
        log = dir + "/out.log";
        ASSERT_TRUE(LogOpen(log.c_str(), false));
    }
    std::string log;
};

} // namespace linktest
