// Telnet links against a real console server: ser2net, configured by the test, serving a
// pseudo-terminal the test holds over telnet with RFC 2217. The line set in the Parameters
// dialog reaches the pseudo-terminal (its speed read through the master; the data bits and
// parity, which a pseudo-terminal does not keep, in what ser2net asks of the line, seen with
// strace), text goes both ways with the byte 255 in it, the break and SysRq's key arrive as
// ser2net's break ioctls, and a restart of ser2net is met by the reopen.
#include "link/link_session.h"

#include "link_test_support.h"
#include "platform/ui/dialog.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"
#include "settings/terminal_dialog.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/test_engine.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace linktest;
namespace fs = std::filesystem;

namespace {

constexpr Msg kCloseOnEngine = MSG_USER + 900;

std::string Ser2netPath() {
    for (const char *p : {"/usr/sbin/ser2net", "/usr/bin/ser2net"})
        if (fs::exists(p))
            return p;
    return {};
}

// A free TCP port of 127.0.0.1, as the system hands one out now.
uint16_t FreePort() {
    TestServer probe;
    if (!probe.listenTcp(0))
        return 0;
    const uint16_t port = probe.port();
    probe.close();
    return port;
}

// One ser2net run under strace: the configuration names the pseudo-terminal's slave as its
// device behind the accepter given, on `port`. Each start has a trace file of its own.
class Ser2net {
  public:
    ~Ser2net() { stop(); }

    bool start(const std::string &dir, const std::string &device, const std::string &accepter,
               uint16_t port) {
        const std::string exe = Ser2netPath();
        if (exe.empty()) {
            ADD_FAILURE() << "ser2net is not installed: install the Debian package ser2net "
                             "(scripts/install-deps.sh does)";
            return false;
        }
        port_ = port;
        const std::string config = dir + "/ser2net.yaml";
        std::ofstream(config) << "connection: &zelvon\n"
                              << "  accepter: " << accepter << ",tcp,127.0.0.1," << port << "\n"
                              << "  connector: serialdev," << device << ",9600n81,local\n"
                              << "  options:\n"
                              << "    kickolduser: true\n";
        trace_ = dir + "/ser2net-" + std::to_string(++runs_) + ".trace";
        if (!child_.start({"strace", "-f", "-e", "trace=ioctl,listen", "-o", trace_, exe, "-n",
                           "-c", config})) {
            ADD_FAILURE() << "strace could not be started: install the Debian package strace";
            return false;
        }
        // Listening is the last thing ser2net does before it serves.
        const bool up = WaitFor([&] { return trace().find("listen(") != std::string::npos; });
        EXPECT_TRUE(up) << "ser2net did not listen; its trace:\n" << trace();
        return up;
    }
    void stop() { child_.terminate(); }
    std::string trace() const { return ReadFile(trace_); }
    std::string name() const { return "telnet:127.0.0.1:" + std::to_string(port_); }
    uint16_t port() const { return port_; }

    // The control flags of every line setting ser2net asked for (TCSETS and its kin), in order.
    std::vector<std::string> lineSettings() const {
        std::vector<std::string> out;
        const std::string text = trace();
        static const std::regex set(R"(ioctl\(\d+, TCSETS\w*, \{.*c_cflag=([A-Z0-9|]+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), set);
             it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    }
    // The break requests ser2net made of the line, in order: TIOCSBRK, TIOCCBRK, TCSBRK.
    std::vector<std::string> breaks() const {
        std::vector<std::string> out;
        const std::string text = trace();
        static const std::regex brk(R"(ioctl\(\d+, (TIOCSBRK|TIOCCBRK|TCSBRK)\b)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), brk);
             it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    }

  private:
    TestChild child_;
    std::string trace_;
    uint16_t port_ = 0;
    int runs_ = 0;
};

bool HasFlag(const std::string &flags, const std::string &flag) {
    return ("|" + flags + "|").find("|" + flag + "|") != std::string::npos;
}

// The link tests' fixture with the engine stand-in serving the requests, the drop and the
// timed tries on a thread of its own, as the engine does.
class TelnetLink : public LinkFixture {
  protected:
    void SetUp() override {
        LinkFixture::SetUp();
        g_app.closing = 0;
        engine_ = std::make_unique<TestEngine>(std::function<void()>{}, [this](const Posted &p) {
            if (p.msg == MSG_TIMER && p.mp1 == TID_LINK_REOPEN) {
                OnLinkReopenTimer(engine_->handle());
            } else if (p.msg == kCloseOnEngine) {
                CloseLinkForShutdown();
                closed = true;
            }
        });
        g_app.engine = engine_->handle();
        ASSERT_TRUE(pty.open());
    }
    void TearDown() override {
        g_app.closing = 1;
        PostMsg(engine_->handle(), kCloseOnEngine);
        EXPECT_TRUE(WaitFor([&] { return closed.load(); }));
        engine_.reset();
        server.stop();
        LinkFixture::TearDown();
        g_app.closing = 0;
    }

    // A request to the engine as the client makes it; true when answered with `result`.
    bool Request(Msg code, MsgParam arg, MsgParam result = 1) {
        const size_t before = requester.count(UM_DONE);
        PostMsg(engine_->handle(), code, requester, arg);
        requester.waitFor(UM_DONE, before + 1);
        const Posted p = requester.posted().back();
        return p.msg == UM_DONE && p.mp1 == code && p.mp2 == result;
    }
    bool Shows(const std::string &text, int limitMs = 15000) {
        return WaitFor([&] { return shown().find(text) != std::string::npos; }, limitMs);
    }
    std::string SetByServer(const std::string &line) const {
        return "--- " + server.name() + ": " + line + " set by the server ---\n";
    }
    // Opens the server's port as a user does: Parameters, the name and the line, OK.
    void OpenThroughTheDialog(const std::function<void(Window)> &line) {
        const uint32_t result =
            settingstest::ModalDriver::Drive([] { return RunTerminalSettingsDialog(0); },
                                             [&](Window dlg) {
                                                 SetItemText(dlg, IDC_TERM_PORT, server.name());
                                                 line(dlg);
                                                 PressItem(dlg, DID_OK);
                                             });
        ASSERT_EQ(result, 1u);
        ASSERT_TRUE(Request(UM_OPENLINK, 0));
        EXPECT_TRUE(g_link.port.telnet());
        EXPECT_EQ(g_link.port.kind(), LINK_PIPE);
    }
    void StartServer(const std::string &accepter = "telnet(rfc2217)") {
        const uint16_t port = FreePort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server.start(dir, pty.slavePath(), accepter, port));
    }

    TestPty pty;
    Ser2net server;
    std::unique_ptr<TestEngine> engine_;
    std::atomic<bool> closed{false};
};

TEST_F(TelnetLink, TheLineSetInTheParametersDialogReachesTheServersLine) {
    struct Case {
        const char *what;
        int32_t storedParity; // the record's before the dialog
        const char *rate;
        uint32_t dataBitsItem, parityItem; // 0: left as the dialog shows them
        uint32_t bitRate;
        const char *size, *reported;
        bool parity, odd;
    };
    const Case cases[] = {
        {"115200, 7 bits, even parity", 0, "115200", IDC_TERM_DATABITS_7, IDC_TERM_PARITY_EVEN,
         115200, "CS7", "115200 7E1", true, false},
        {"38400, 8 bits, no parity", 2, "38400", IDC_TERM_DATABITS_8, IDC_TERM_PARITY_NONE, 38400,
         "CS8", "38400 8N1", false, false},
        // Odd parity is in the record only; the dialog's OK keeps it.
        {"the record's odd parity", 1, "57600", 0, 0, 57600, "CS8", "57600 8O1", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_profile.parity = c.storedParity;
        // A line and a server of its own for each case.
        pty = TestPty();
        ASSERT_TRUE(pty.open());
        StartServer();
        OpenThroughTheDialog([&](Window dlg) {
            SetItemText(dlg, IDC_TERM_BITRATE, c.rate);
            if (c.dataBitsItem)
                SetItemCheck(dlg, c.dataBitsItem, true);
            if (c.parityItem)
                SetItemCheck(dlg, c.parityItem, true);
        });
        // What the server reports it set is said once, in the display.
        ASSERT_TRUE(Shows(SetByServer(c.reported))) << shown();
        LineSettingsView v;
        ASSERT_TRUE(WaitFor([&] { return pty.settings(&v) && v.bitRate == c.bitRate; }))
            << "the pseudo-terminal runs at " << v.bitRate;
        // The last setting ser2net asked for is the whole line Zelvon sent.
        const std::vector<std::string> asked = server.lineSettings();
        ASSERT_FALSE(asked.empty()) << server.trace();
        const std::string &last = asked.back();
        EXPECT_TRUE(HasFlag(last, "B" + std::to_string(c.bitRate))) << last;
        EXPECT_TRUE(HasFlag(last, c.size)) << last;
        EXPECT_EQ(HasFlag(last, "PARENB"), c.parity) << last;
        EXPECT_EQ(HasFlag(last, "PARODD"), c.odd) << last;
        EXPECT_FALSE(HasFlag(last, "CSTOPB")) << last;
        EXPECT_FALSE(HasFlag(last, "CRTSCTS")) << "no flow control: " << last;
        const std::string text = shown();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1)
            << "one notice and nothing else: " << text;
        // Closed as at shutdown, and ready for the next open.
        PostMsg(engine_->handle(), kCloseOnEngine);
        ASSERT_TRUE(WaitFor([&] { return closed.load(); }));
        closed = false;
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
        server.stop();
        display.clear();
    }
}

TEST_F(TelnetLink, TextGoesBothWaysWithTheByte255InIt) {
    g_profile.baudRate = 115200;
    StartServer();
    OpenThroughTheDialog([](Window) {});
    ASSERT_TRUE(Shows(SetByServer("115200 8N1")));
    const std::string fromBoard = "kdb> \xff\xfe\xff\xff!\r\n[0]kdb> ";
    ASSERT_TRUE(pty.write(fromBoard));
    ASSERT_TRUE(Shows("kdb> \xff\xfe\xff\xff!\n[0]kdb> ")) << shown();
    // What Zelvon sends arrives as sent, the byte 255 and the carriage return unchanged.
    const std::string toBoard = "md \xff\xff 0\xff\r";
    ASSERT_TRUE(LinkSend(toBoard.data(), toBoard.size()));
    EXPECT_EQ(pty.readSome(toBoard.size(), 10000), toBoard);
    ASSERT_TRUE(LinkSend("\r", 1));
    EXPECT_EQ(pty.readSome(2, 500), "\r") << "a lone carriage return gets no NUL in binary mode";
}

TEST_F(TelnetLink, TheBreakAndSysRqsKeyReachTheServersLine) {
    StartServer();
    OpenThroughTheDialog([](Window) {});
    ASSERT_TRUE(Shows(SetByServer("9600 8N1")));
    ASSERT_TRUE(Request(UM_SENDBREAK, 'h'));
    EXPECT_EQ(pty.readSome(1, 10000), "h") << "the key after the break";
    // Break on, then off: what RFC 2217's SET-CONTROL 5 and 6 make of the line.
    EXPECT_TRUE(WaitFor([&] { return server.breaks().size() >= 2; }));
    const std::vector<std::string> breaks = server.breaks();
    ASSERT_GE(breaks.size(), 2u) << server.trace();
    EXPECT_EQ(std::vector<std::string>(breaks.end() - 2, breaks.end()),
              (std::vector<std::string>{"TIOCSBRK", "TIOCCBRK"}));
    ASSERT_TRUE(Request(UM_SENDBREAK, 0));
    EXPECT_TRUE(WaitFor([&] { return server.breaks().size() >= breaks.size() + 2; }));
    EXPECT_EQ(pty.readSome(1, 300), "") << "a break alone sends no byte";
}

TEST_F(TelnetLink, WithoutTheSerialPortControlItIsAPlainTelnetLink) {
    StartServer("telnet");
    OpenThroughTheDialog([](Window) {});
    ASSERT_TRUE(Shows("--- " + server.name() +
                      ": the server does not take the serial port "
                      "control (RFC 2217): a plain telnet link, on the line as the server set "
                      "it ---\n"))
        << shown();
    // The telnet break, which ser2net makes a break of the line (tcsendbreak).
    ASSERT_TRUE(Request(UM_SENDBREAK, 't'));
    EXPECT_EQ(pty.readSome(1, 10000), "t");
    EXPECT_TRUE(WaitFor([&] { return !server.breaks().empty(); })) << server.trace();
    EXPECT_EQ(server.breaks().back(), "TCSBRK");
    ASSERT_TRUE(pty.write("ok\r\n"));
    ASSERT_TRUE(Shows("ok\n"));
}

TEST_F(TelnetLink, ARestartOfTheServerIsMetByTheReopen) {
    g_profile.baudRate = 115200;
    StartServer();
    OpenThroughTheDialog([](Window) {});
    ASSERT_TRUE(Shows(SetByServer("115200 8N1")));
    server.stop();
    ASSERT_TRUE(WaitFor([&] { return g_link.linkDown == LINK_REOPENING; }));
    ASSERT_TRUE(Shows("--- The link to " + server.name() +
                      " closed; Zelvon opens it again when it is back ---\n"));
    ASSERT_TRUE(server.start(dir, pty.slavePath(), "telnet(rfc2217)", server.port()));
    ASSERT_TRUE(Shows("--- The link to " + server.name() + " is open again ---\n"));
    // The new connection is asked for the line again, and says so again.
    const std::string again = SetByServer("115200 8N1");
    ASSERT_TRUE(WaitFor([&] {
        const std::string s = shown();
        const size_t first = s.find(again);
        return first != std::string::npos && s.find(again, first + 1) != std::string::npos;
    })) << shown();
    const std::vector<std::string> asked = server.lineSettings();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(HasFlag(asked.back(), "B115200")) << asked.back();
    ASSERT_TRUE(pty.write("back\r\n"));
    ASSERT_TRUE(Shows("back\n"));
    ASSERT_TRUE(LinkSend("r\r", 2));
    EXPECT_EQ(pty.readSome(2, 10000), "r\r");
}

} // namespace
