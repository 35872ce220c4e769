// UM_SENDBREAK against real links: a link that cannot carry a break (a Unix socket, a
// pseudo-terminal, plain TCP, a FIFO, an ordinary file, none) gets the refusal that says why
// and its far end receives no byte; a telnet link served by the test gets the telnet break or
// RFC 2217's break on and off, then SysRq's key, with no other writer's bytes between.
#include "link/line_break.h"

#include "link_test_support.h"
#include "platform/os/thread.h"

#include <functional>
#include <string>
#include <thread>

using namespace linktest;
using namespace std::string_literals;

namespace {

class LineBreak : public LinkFixture {
  protected:
    // Serves UM_SENDBREAK as the engine does; the answer it gave.
    MsgParam SendBreak(MsgParam key) {
        const size_t before = requester.count(UM_DONE);
        ServeRequest(UM_SENDBREAK, requester, key);
        EXPECT_TRUE(requester.waitFor(UM_DONE, before + 1));
        const Posted p = requester.posted().back();
        EXPECT_EQ(p.mp1, MsgParam(UM_SENDBREAK));
        return p.mp2;
    }
};

const std::string kRefused = "A break cannot be sent on this link: ";

TEST_F(LineBreak, ALinkThatCannotCarryABreakIsToldWhyAndGetsNothing) {
    struct Case {
        const char *what;
        // Opens the link and returns what reads its far end (empty text: nothing came).
        std::function<std::function<std::string()>()> open;
        std::string why;
    };
    TestServer unixServer, tcpServer;
    TestStream unixPeer, tcpPeer, fifoReader;
    TestPty pty;
    const Case cases[] = {
        {"a Unix socket",
         [&]() -> std::function<std::string()> {
             EXPECT_TRUE(unixServer.listenUnix(dir + "/dbg.sock"));
             EXPECT_TRUE(OpenLink(dir + "/dbg.sock"));
             unixPeer = unixServer.accept(10000);
             return [&] { return unixPeer.readSome(1, 300); };
         },
         kRefused + "it is a Unix socket, not a serial line."},
        {"a pseudo-terminal",
         [&]() -> std::function<std::string()> {
             EXPECT_TRUE(pty.open());
             EXPECT_TRUE(OpenLink(pty.slavePath()));
             EXPECT_EQ(g_link.port.kind(), LINK_SERIAL);
             return [&] { return pty.readSome(1, 300); };
         },
         kRefused + "it is a pseudo-terminal, not a serial line."},
        {"plain TCP",
         [&]() -> std::function<std::string()> {
             EXPECT_TRUE(tcpServer.listenTcp(0));
             EXPECT_TRUE(OpenLink("tcp:127.0.0.1:" + std::to_string(tcpServer.port())));
             tcpPeer = tcpServer.accept(10000);
             return [&] { return tcpPeer.readSome(1, 300); };
         },
         kRefused + "it is a plain TCP connection, not a serial line (a console server's port "
                    "takes a break when named telnet:HOST:PORT)."},
        {"a FIFO",
         [&]() -> std::function<std::string()> {
             EXPECT_TRUE(MakeFifo(dir + "/fifo"));
             fifoReader = OpenFifoReader(dir + "/fifo");
             EXPECT_TRUE(OpenLink(dir + "/fifo"));
             return [&] { return fifoReader.readSome(1, 300); };
         },
         kRefused + "it is a named pipe, not a serial line."},
        {"an ordinary file",
         [&]() -> std::function<std::string()> {
             std::ofstream(dir + "/file.txt") << "";
             EXPECT_TRUE(OpenLink(dir + "/file.txt"));
             return [&] { return ReadFile(dir + "/file.txt"); };
         },
         kRefused + "it is an ordinary file, not a serial line."},
        {"no link",
         [&]() -> std::function<std::string()> {
             SetPortName(dir + "/nothing-here");
             ServeRequest(UM_OPENLINK, requester, 0);
             EXPECT_TRUE(requester.waitForMessage(UM_DONE, UM_OPENLINK));
             return [] { return std::string(); };
         },
         "A break cannot be sent: no port or pipe is open."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto farEnd = c.open();
        const size_t refusals = engine.count(UM_BREAKREFUSED);
        EXPECT_EQ(SendBreak('h'), 0);
        EXPECT_TRUE(engine.waitFor(UM_BREAKREFUSED, refusals + 1)) << "the alert is asked for";
        EXPECT_EQ(TakeBreakRefusal(), c.why);
        EXPECT_EQ(TakeBreakRefusal(), "") << "taken once";
        EXPECT_EQ(SendBreak(0), 0);
        EXPECT_EQ(TakeBreakRefusal(), c.why);
        EXPECT_EQ(farEnd(), "") << "neither the break nor the key went out";
        EXPECT_EQ(engine.count(UM_LINKBROKEN), 0u);
    }
}

// A telnet server played by the test: what Zelvon says at the start is read first.
class TelnetBreak : public LineBreak {
  protected:
    void SetUp() override {
        LineBreak::SetUp();
        ASSERT_TRUE(server.listenTcp(0));
        ASSERT_TRUE(OpenLink("telnet:127.0.0.1:" + std::to_string(server.port())));
        peer = server.accept(10000);
        ASSERT_TRUE(peer.valid());
        ASSERT_EQ(peer.readSome(kOpening.size(), 10000), kOpening);
    }
    // WILL BINARY, WILL SGA, WILL COM-PORT-OPTION, DO BINARY, DO SGA.
    const std::string kOpening = "\xff\xfb\x00\xff\xfb\x03\xff\xfb\x2c\xff\xfd\x00\xff\xfd\x03"s;
    TestServer server;
    TestStream peer;
};

TEST_F(TelnetBreak, WithoutTheSerialPortControlItIsTheTelnetBreakThenTheKey) {
    EXPECT_EQ(SendBreak('g'), 1);
    EXPECT_EQ(peer.readSome(3, 10000), "\xff\xf3g");
    EXPECT_EQ(engine.count(UM_BREAKREFUSED), 0u);
    EXPECT_EQ(SendBreak(0), 1);
    EXPECT_EQ(peer.readSome(3, 500), "\xff\xf3");
}

TEST_F(TelnetBreak, WithItTheBreakIsOnAndOffAndNoWriterComesBetween) {
    ASSERT_TRUE(peer.write("\xff\xfd\x2c")); // DO COM-PORT-OPTION
    // The settings the agreement brings (the record's line) arrive first.
    ASSERT_TRUE(WaitFor([&] { return g_link.port.telnet(); }));
    const std::string on = "\xff\xfa\x2c\x05\x05\xff\xf0", off = "\xff\xfa\x2c\x05\x06\xff\xf0";
    std::string seen;
    ASSERT_TRUE(peer.readUntil(&seen, "\xff\xfa\x2c\x05\x0b\xff\xf0", 10000)) << "RTS on, last";
    // Another writer tries while the break is on: it waits for the break and SysRq's key.
    EventSem breakOn;
    std::thread farEnd([&] {
        std::string got;
        peer.readUntil(&got, on, 10000);
        breakOn.post();
        peer.readUntil(&got, "x", 10000);
        seen = got;
    });
    std::thread writer([&] {
        breakOn.wait(std::chrono::milliseconds(10000));
        LinkSend("x", 1);
    });
    EXPECT_EQ(SendBreak('t'), 1);
    writer.join();
    farEnd.join();
    EXPECT_EQ(seen, on + off + "t" + "x");
}

} // namespace
