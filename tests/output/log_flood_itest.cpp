// The log file during a flood through the real receive thread, opened and closed by the
// engine's log requests: it holds exactly what arrived while logging was on, minus CR and NUL.
#include "app/engine_requests.h"
#include "core/log_file.h"
#include "output/log_requests.h"
#include "settings/user_profile.h"
#include "tests/link/link_test_support.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace linktest;
using namespace std::string_literals;

namespace {

constexpr size_t kFloodLines = 100000;
// The flood is written in pieces of these sizes in turn, so lines, CR LF pairs and reads
// are cut at every kind of place.
constexpr size_t kPieceSizes[] = {1, 7, 511, 512, 513, 3, 4096, 9973, 2};

// Debugger output as a flood brings it: CR LF line ends mostly, some bare LF and doubled CR,
// CR and NUL inside lines, empty lines, lines longer than one read, and a last line without
// its line feed.
std::string FloodText(size_t lines) {
    std::string text;
    char number[32];
    for (size_t i = 0; i < lines; ++i) {
        std::snprintf(number, sizeof number, "%08zu", i);
        text += number;
        if (i % 7 == 0)
            text += " part\rway";
        if (i % 11 == 0)
            text += "\0nul"s;
        text += " flood line";
        if (i % 997 == 0)
            text += std::string(700, char('a' + i % 26));
        if (i % 13 == 0)
            text += "\r\r\n";
        else if (i % 5 == 0)
            text += "\n";
        else if (i % 101 == 0)
            text += "\r\n\r\n";
        else
            text += "\r\n";
    }
    return text + "\0the unterminated rest\r"s;
}

std::string WithoutCrNul(const std::string &in) {
    std::string out;
    out.reserve(in.size());
    for (char ch : in)
        if (ch != '\r' && ch != '\0')
            out += ch;
    return out;
}

size_t FirstDifference(const std::string &a, const std::string &b) {
    return size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

void WriteFile(const std::string &path, const std::string &text) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

enum class Peer { UnixSocket, Pty };

struct Case {
    const char *what;
    Peer peer;
    int32_t bufferLength;
};

const Case kCases[] = {
    {"socket, 512-byte reads", Peer::UnixSocket, 512},
    {"socket, full reads", Peer::UnixSocket, int32_t(MAX_READ_LENGTH)},
    {"pseudo-terminal, 512-byte reads", Peer::Pty, 512},
};

class LogFlood : public LinkFixture {
  protected:
    // Serves a log request as the engine does; returns the UM_DONE result, after checking
    // that the requester and the client's title bar were both told.
    MsgParam Serve(Msg request, const std::function<void()> &handle) {
        size_t done = logRequester.count(UM_DONE), status = client.count(UM_STATUS);
        handle();
        EXPECT_TRUE(WaitFor([&] {
            return logRequester.count(UM_DONE) > done && client.count(UM_STATUS) > status;
        }));
        const Posted p = logRequester.posted().back();
        EXPECT_EQ(p.mp1, MsgParam(request));
        return p.mp2;
    }

    MsgParam OpenLog(const std::string &path, MsgParam button) {
        std::memset(g_profile.logFileName, 0, sizeof g_profile.logFileName);
        std::strncpy(g_profile.logFileName, path.c_str(), sizeof g_profile.logFileName - 1);
        return Serve(UM_OPENLOG, [&] { ServeRequest(UM_OPENLOG, logRequester, button); });
    }

    MsgParam CloseLog() {
        return Serve(UM_CLOSELOG, [&] { ServeRequest(UM_CLOSELOG, logRequester, 0); });
    }

    // Opens the link on a fresh peer of the case's kind; the peer's end is returned.
    TestStream *Connect(const Case &c) {
        g_profile.bufferLength = c.bufferLength;
        if (c.peer == Peer::Pty) {
            if (!pty.open() || !OpenLink(pty.slavePath()))
                return nullptr;
            return &pty;
        }
        std::string path = dir + "/debugger.sock";
        if (!server.listenUnix(path) || !OpenLink(path))
            return nullptr;
        socket = server.accept(10000);
        return socket.valid() ? &socket : nullptr;
    }

    // Writes text in pieces of changing sizes from a thread of its own, as a peer does,
    // while this thread serves the display; waits until the display has it all.
    bool Send(TestStream *peer, const std::string &text) {
        const size_t expected = shownSize() + WithoutCrNul(text).size();
        std::atomic<bool> wrote{false}, failed{false};
        std::thread writer([&] {
            size_t at = 0, turn = 0;
            while (at < text.size() && !failed) {
                size_t n = std::min(kPieceSizes[turn++ % std::size(kPieceSizes)], text.size() - at);
                failed = !peer->write(text.data() + at, n);
                at += n;
            }
            wrote = true;
        });
        bool arrived = WaitFor([&] { return wrote && shownSize() >= expected; }, 120000);
        if (!arrived)
            CloseLinkForShutdown(); // a writer stuck on a full link then fails and ends
        writer.join();
        return arrived && !failed;
    }

    RecordingWindow logRequester;
    TestPty pty;
    TestServer server;
    TestStream socket;
};

// The log holds what it always held, whether the display's carriage returns return or go.
TEST_F(LogFlood, OverwriteLogsTheFloodWithoutCrAndNul) {
    for (const Case &c : kCases)
        for (const uint32_t returns : {CR_DROP, CR_OVERWRITE}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(returns == CR_DROP ? "returns dropped" : "returns that return");
            g_preferences.carriageReturn = returns;
            TestStream *peer = Connect(c);
            ASSERT_NE(peer, nullptr);
            const std::string log = dir + "/ZELVON.LOG";
            WriteFile(log, "an earlier session that overwrite must remove\n");

            // Output before logging is on is shown but not logged.
            ASSERT_TRUE(Send(peer, "before logging\r\n##"));
            EXPECT_EQ(OpenLog(log, 1), 1u);
            EXPECT_TRUE(LogIsOpen());
            const std::string flood = FloodText(kFloodLines);
            const size_t shownBefore = shownSize();
            ASSERT_TRUE(Send(peer, flood));
            EXPECT_EQ(CloseLog(), 1u);
            EXPECT_FALSE(LogIsOpen());
            // Output after logging is off is shown but not logged either.
            ASSERT_TRUE(Send(peer, "\r\nafter logging\r\n"));

            const std::string expect = WithoutCrNul(flood);
            const std::string got = ReadFile(log);
            EXPECT_EQ(got.size(), expect.size());
            EXPECT_TRUE(got == expect)
                << "the log differs from the flood at byte " << FirstDifference(got, expect);
            if (returns == CR_DROP) {
                EXPECT_TRUE(shown().compare(shownBefore, expect.size(), expect) == 0)
                    << "the display got the same text";
            } else {
                // The same text, with the returns no line feed follows: one for a run of them.
                const std::string withReturns = shown().substr(shownBefore);
                EXPECT_TRUE(WithoutCrNul(withReturns).compare(0, expect.size(), expect) == 0)
                    << "the display got the same text";
                EXPECT_NE(withReturns.find("00000007 part\rway flood line"), std::string::npos);
                // (The flood's last return waits for what follows it, or for the line to go
                // quiet.)
                const std::string lines = withReturns.substr(0, withReturns.find("the unterm"));
                EXPECT_EQ(lines.find("\r\n"), std::string::npos);
                EXPECT_EQ(lines.find("\r\r"), std::string::npos);
            }
            EXPECT_EQ(shown().substr(0, shownBefore), "before logging\n##");

            CloseLinkForShutdown();
            pty.close();
            socket.close();
            server.close();
            g_link.stopFlag = 0;
            display.clear();
        }
}

TEST_F(LogFlood, AppendAddsTheFloodToAnExistingFile) {
    const Case &c = kCases[0];
    TestStream *peer = Connect(c);
    ASSERT_NE(peer, nullptr);
    const std::string log = dir + "/session.log";
    const std::string earlier = "an earlier session\nwithout its last line feed";
    WriteFile(log, earlier);

    EXPECT_EQ(OpenLog(log, LOG_APPEND_BUTTON), 1u);
    const std::string flood = FloodText(kFloodLines);
    ASSERT_TRUE(Send(peer, flood));
    EXPECT_EQ(CloseLog(), 1u);
    EXPECT_TRUE(ReadFile(log) == earlier + WithoutCrNul(flood));

    // A second visit appends again after the first flood.
    EXPECT_EQ(OpenLog(log, LOG_APPEND_BUTTON), 1u);
    ASSERT_TRUE(Send(peer, "\r\nsecond visit\r\n"));
    EXPECT_EQ(CloseLog(), 1u);
    EXPECT_TRUE(ReadFile(log) == earlier + WithoutCrNul(flood) + "\nsecond visit\n");
}

} // namespace
