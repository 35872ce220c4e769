// A telnet link is read as any pipe once its commands are out: the test plays the server on a
// real TCP socket. Commands alone make no read (a macro's capture counts none), the codec's
// answers go out at once, and what the display, the log and a macro get is the data without
// the commands, escape sequences taken out as on any link. And the names that open one.
#include "link_test_support.h"

#include <string>

using namespace linktest;
using namespace std::string_literals;

namespace {

class TelnetRead : public LinkFixture {
  protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(server.listenTcp(0));
        ASSERT_TRUE(OpenLink("telnet:127.0.0.1:" + std::to_string(server.port())));
        peer = server.accept(10000);
        ASSERT_TRUE(peer.valid());
        std::string opening;
        ASSERT_TRUE(peer.readUntil(&opening, "\xff\xfd\x03", 10000));
        // Binary mode agreed both ways, the serial port control refused.
        ASSERT_TRUE(peer.write("\xff\xfd\x00\xff\xfb\x00\xff\xfe\x2c"s));
        refusal = "--- telnet:127.0.0.1:" + std::to_string(server.port()) +
                  ": the server does not take the serial port control (RFC 2217): a plain "
                  "telnet link, on the line as the server set it ---\n";
        ASSERT_TRUE(WaitFor([&] { return shown() == refusal; })) << shown();
    }
    std::string refusal;
    TestServer server;
    TestStream peer;
};

TEST_F(TelnetRead, CommandsAloneMakeNoReadAndAreAnsweredAtOnce) {
    g_link.captureMode = CAPTURE_MACRO;
    ASSERT_TRUE(peer.write("\xff\xfb\x01\xff\xfd\x18\xff\xf1"s)); // WILL ECHO, DO TTYPE, NOP
    EXPECT_EQ(peer.readSome(6, 10000), "\xff\xfe\x01\xff\xfc\x18") << "DONT ECHO, WONT TTYPE";
    EXPECT_EQ(g_link.macroReadCount.load(), 0u);
    const uint32_t before = g_link.macroReadCount;
    ASSERT_TRUE(peer.write("row \xff\xff\x31\xff\xf9\r\n"s)); // IAC IAC, IAC GA
    ASSERT_TRUE(WaitFor([&] { return g_link.macroReadCount > before; }));
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"row \xff\x31"}));
    EXPECT_EQ(shown(), refusal) << "the refusal, said once, and nothing of the capture";
}

TEST_F(TelnetRead, TheDisplayAndTheLogGetTheDataWithoutCommandsOrEscapes) {
    const std::string log = dir + "/out.log";
    ASSERT_TRUE(LogOpen(log.c_str(), false));
    // A command and an escape sequence cut between two writes of the server.
    ASSERT_TRUE(peer.write("\x1b[1mkdb\xff"s));
    ASSERT_TRUE(peer.write("\xf1> \x1b[0m\xff\xfa\x18\x01\xff\xf0\r\n"s));
    ASSERT_TRUE(WaitFor([&] { return shown() == refusal + "kdb> \n"; })) << shown();
    LogClose();
    EXPECT_EQ(ReadFile(log), "kdb> \n");
    // What is sent goes escaped: the server reads the byte 255 doubled.
    ASSERT_TRUE(LinkSend("\xff\r", 2));
    EXPECT_EQ(peer.readSome(3, 10000), "\xff\xff\r");
}

// The telnet names in any case, with rfc2217:// as a second spelling; bad ones say why.
TEST(TelnetNames, OpenAsTelnetLinksOrSayWhyNot) {
    TestServer server;
    ASSERT_TRUE(server.listenTcp(0));
    const std::string port = std::to_string(server.port());
    for (const std::string &name :
         {"telnet:127.0.0.1:" + port, "TELNET:localhost:" + port, "rfc2217://127.0.0.1:" + port,
          "RFC2217://127.0.0.1:" + port + "/"}) {
        SCOPED_TRACE(name);
        LinkPort link;
        std::string why;
        ASSERT_TRUE(link.open(name.c_str(), &why)) << why;
        EXPECT_TRUE(link.telnet());
        EXPECT_TRUE(link.programsLine());
        EXPECT_EQ(link.kind(), LINK_PIPE);
        TestStream peer = server.accept(10000);
        EXPECT_EQ(peer.readSome(3, 10000), "\xff\xfb\x00"s) << "WILL BINARY first";
        link.close();
        EXPECT_FALSE(link.telnet());
    }
    struct Case {
        std::string name, why;
    };
    const Case cases[] = {
        {"telnet:", "Not a telnet address (expected telnet:HOST:PORT or rfc2217://HOST:PORT)"},
        {"telnet:127.0.0.1", "Not a telnet address"},
        {"rfc2217://:" + port, "Not a telnet address"},
        {"rfc2217://127.0.0.1:", "Not a telnet address"},
        {"telnet:127.0.0.1:1", "Connection refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkPort link;
        std::string why;
        EXPECT_FALSE(link.open(c.name.c_str(), &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_FALSE(link.telnet());
    }
    // A plain tcp: name is no telnet link.
    LinkPort plain;
    std::string why;
    ASSERT_TRUE(plain.open(("tcp:127.0.0.1:" + port).c_str(), &why)) << why;
    EXPECT_FALSE(plain.telnet());
    EXPECT_FALSE(plain.programsLine());
    plain.close();
}

} // namespace
