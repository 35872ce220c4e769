// The link device against real pseudo-terminals, sockets, TCP, FIFOs and ordinary files.
#include "platform/os/link_device.h"

#include "link_test_support.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace linktest;
using namespace std::string_literals;

namespace {

// Opens links by name against endpoints that the test makes itself (pseudo-terminals, Unix and TCP
// servers, FIFOs, files) and checks the kind, medium, data, time-outs and failure reasons that
// come back. A test sets up the far end first, since LinkOpen connects to something that must
// already exist, then accepts or uses that far end and compares what crosses the link. LinkOpen
// gives a handle, or 0 with the reason in its last argument; after LinkClose the old handle number
// must go on failing. Small guard types remove folders, restore the environment and close serial
// lines, so an ASSERT that returns early still cleans up.
struct Dir {
    Dir() : path(MakeTestDir()) {}
    // Tests declare their Dir first, and locals go in reverse order, so servers, streams and
    // environment guards that use the folder are gone before it is removed.
    ~Dir() { RemoveTestDir(path); }
    std::string path;
};

// The stream closes as the function returns, so the bytes are in the file before a link opens it.
// Binary mode keeps line ends as given.
void WriteFile(const std::string &path, const std::string &text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Restores an environment variable when the test ends.
struct EnvGuard {
    // Copies the value into a string, because the pointer from getenv may no longer hold the old
    // text once setenv changes the variable.
    explicit EnvGuard(const char *name) : name(name) {
        const char *v = std::getenv(name);
        // Tells a variable that was not set from one set to an empty text: the destructor unsets
        // the first and writes the second back.
        had = v != nullptr;
        if (had)
            value = v;
    }
    ~EnvGuard() {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
    // Kept as a pointer, not a copy, so the name must outlive the guard; the tests pass string
    // literals.
    const char *name;
    bool had = false;
    std::string value;
};

} // namespace

TEST(LinkOpenNames, KindFollowsTheNameForm) {
    Dir d;
    TestPty pty;
    ASSERT_TRUE(pty.open());
    TestServer unixServer, tcpServer;
    ASSERT_TRUE(unixServer.listenUnix(d.path + "/s"));
    ASSERT_TRUE(tcpServer.listenTcp());
    WriteFile(d.path + "/file.txt", "hello\n");
    EnvGuard xdg("XDG_RUNTIME_DIR");
    // Makes the test folder the pipe folder, so \PIPE\s leads to the very socket the Unix server
    // listens on at d.path + "/s".
    setenv("XDG_RUNTIME_DIR", d.path.c_str(), 1);

    struct Case {
        std::string name;
        LinkKind kind;
    };
    const Case cases[] = {
        {pty.slavePath(), LINK_SERIAL},
        {"\\PIPE\\s", LINK_PIPE},
        {"\\pipe\\s", LINK_PIPE},
        {d.path + "/s", LINK_PIPE},
        {"tcp:127.0.0.1:" + std::to_string(tcpServer.port()), LINK_PIPE},
        {"tcp:localhost:" + std::to_string(tcpServer.port()), LINK_PIPE},
        {d.path + "/file.txt", LINK_FILE},
    };
    // Nobody accepts these connections: connecting to a listening socket completes in the kernel's
    // queue, so LinkOpen succeeds without a server thread.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as LINK_FILE so that a serial or pipe case passes just when LinkOpen really wrote
        // the kind.
        LinkKind kind = LINK_FILE;
        std::string why;
        LinkHandle h = LinkOpen(c.name.c_str(), &kind, &why);
        ASSERT_NE(h, 0u) << why;
        EXPECT_EQ(kind, c.kind);
        LinkClose(h);
    }
}

// What each handle reaches, for the break: only a serial line takes one, and a pseudo-terminal,
// which would take it and do nothing, is told apart from one.
TEST(LinkOpenNames, TheMediumIsWhatTheHandleReaches) {
    Dir d;
    TestPty pty;
    ASSERT_TRUE(pty.open());
    TestServer unixServer, tcpServer;
    ASSERT_TRUE(unixServer.listenUnix(d.path + "/s"));
    ASSERT_TRUE(tcpServer.listenTcp());
    WriteFile(d.path + "/file.txt", "hello\n");
    ASSERT_TRUE(MakeFifo(d.path + "/fifo"));
    TestStream fifoReader = OpenFifoReader(d.path + "/fifo");
    struct Case {
        std::string name;
        LinkMedium medium;
    };
    const Case cases[] = {
        {pty.slavePath(), LinkMedium::PseudoTerminal},
        {d.path + "/s", LinkMedium::UnixSocket},
        {"tcp:127.0.0.1:" + std::to_string(tcpServer.port()), LinkMedium::TcpConnection},
        {d.path + "/fifo", LinkMedium::Fifo},
        {d.path + "/file.txt", LinkMedium::File},
        {"/dev/null", LinkMedium::OtherDevice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkKind kind;
        std::string why;
        const LinkHandle h = LinkOpen(c.name.c_str(), &kind, &why);
        ASSERT_NE(h, 0u) << why;
        EXPECT_EQ(LinkMediumOf(h), c.medium);
        EXPECT_FALSE(SerialSendBreak(h)) << "no serial line";
        LinkClose(h);
        // The handle is asked about again after its close: the medium must not be remembered for a
        // number that no longer stands for an open link.
        EXPECT_EQ(LinkMediumOf(h), LinkMedium::None) << "closed";
    }
    // Read after the loop, from the master side: a break that had been turned into data on the
    // pseudo-terminal would be waiting here.
    EXPECT_EQ(pty.readSome(1, 200), "") << "the refused break wrote nothing";
    EXPECT_EQ(LinkMediumOf(0), LinkMedium::None);
}

TEST(LinkOpenNames, BadNamesFailWithAReason) {
    Dir d;
    EnvGuard xdg("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", d.path.c_str(), 1);
    struct Case {
        std::string name;
        std::string reasonPart;
    };
    // COM numbers count from 1 and ttyS numbers from 0, so COM999 is looked up as /dev/ttyS998.
    // The 200 letters make a path longer than a Unix socket address holds (108 bytes on Linux).
    // The refused TCP case relies on nothing listening on port 1 of this machine.
    const Case cases[] = {
        {"", "No port or pipe name is set"},
        // The alert's first line names what the user gave; a reason names only another path.
        {d.path + "/missing", "No such file or directory"},
        {d.path, "Is a directory"},
        {"COM999", "/dev/ttyS998: No such file or directory"},
        {"com0", "No such file or directory"},
        {"\\PIPE\\", "Not a valid pipe name (expected \\PIPE\\NAME)"},
        {"\\PIPE\\..", "Not a valid pipe name"},
        {"\\PIPE\\a/b", "Not a valid pipe name"},
        {"\\PIPE\\nobody", d.path + "/nobody: No such file or directory"},
        {"tcp:", "Not a TCP address (expected tcp:HOST:PORT)"},
        {"tcp:127.0.0.1", "tcp:HOST:PORT"},
        {"tcp:127.0.0.1:1", "Connection refused (is the program that serves it running?)"},
        {"\\PIPE\\" + std::string(200, 'n'), "too long"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkKind kind;
        std::string why;
        EXPECT_EQ(LinkOpen(c.name.c_str(), &kind, &why), 0u);
        // Looks for the expected words anywhere in the reason, so a case may give just the part
        // that matters to it.
        EXPECT_NE(why.find(c.reasonPart), std::string::npos) << why;
    }
}

// A serial port the user may not open (run as a normal user, for whom the first serial port
// belongs to root or the dialout group): the reason says what to do about it.
TEST(LinkOpenNames, APortTheUserMayNotOpenSaysWhatToDo) {
    // Root passes the permission check, so the refusal under test cannot be brought about as root.
    if (CurrentUserId() == 0)
        GTEST_SKIP() << "zelvon-skip: root may open every port (the unprivileged run tries it)";
    LinkKind kind;
    std::string why;
    LinkHandle h = LinkOpen("COM1", &kind, &why);
    // The open can succeed for a normal user too, for one in the dialout group for instance; the
    // port is given back before the skip.
    if (h != 0) {
        LinkClose(h);
        GTEST_SKIP() << "zelvon-skip: this user may open /dev/ttyS0";
    }
    if (why.find("No such file or directory") != std::string::npos)
        GTEST_SKIP() << "zelvon-skip: no /dev/ttyS0 here";
    // The whole reason is compared here: COM1 shown as its device path, the system's error text,
    // then the hint in brackets.
    EXPECT_EQ(why, "/dev/ttyS0: Permission denied (is your user in the dialout group?)");
}

// Without XDG_RUNTIME_DIR the pipe folder is /tmp/zelvon-<uid>, trusted only when private.
TEST(LinkOpenNames, PipeFolderWithoutRuntimeDirMustBePrivate) {
    EnvGuard xdg("XDG_RUNTIME_DIR");
    unsetenv("XDG_RUNTIME_DIR");
    std::string folder = "/tmp/zelvon-" + std::to_string(CurrentUserId());
    std::string out;
    // With -p an existing folder is no error, but then -m does not change its mode. That is why
    // the mode is set again by chmod before the first open.
    ASSERT_EQ(RunAndCapture({"mkdir", "-p", "-m", "0700", folder}, &out), 0) << out;
    std::string name = "itest-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    TestServer server;
    ASSERT_TRUE(server.listenUnix(folder + "/" + name));
    std::string link = "\\PIPE\\" + name;
    LinkKind kind;
    std::string why;

    ASSERT_EQ(RunAndCapture({"chmod", "0700", folder}, nullptr), 0);
    LinkHandle h = LinkOpen(link.c_str(), &kind, &why);
    EXPECT_NE(h, 0u) << why;
    EXPECT_EQ(kind, LINK_PIPE);
    LinkClose(h);

    // Mode 0755 lets other users list and enter the folder. The socket and its server are still
    // there, so the refusal can come only from the folder's mode.
    ASSERT_EQ(RunAndCapture({"chmod", "0755", folder}, nullptr), 0);
    EXPECT_EQ(LinkOpen(link.c_str(), &kind, &why), 0u);
    EXPECT_NE(why.find("private"), std::string::npos) << why;
    // The folder is not the test's own and stays behind, so it is made private again for whatever
    // uses it next.
    RunAndCapture({"chmod", "0700", folder}, nullptr);
}

TEST(LinkOpenExclusive, ASecondOpenerFails) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    LinkKind kind;
    LinkHandle first = LinkOpen(pty.slavePath().c_str(), &kind);
    ASSERT_NE(first, 0u);
    std::string why;
    // The second open comes from the same process, so exclusion must hold between two handles and
    // not just between two programs.
    EXPECT_EQ(LinkOpen(pty.slavePath().c_str(), &kind, &why), 0u);
    EXPECT_EQ(why, "Device or resource busy (another program has it open)");
    LinkClose(first);
    LinkHandle again = LinkOpen(pty.slavePath().c_str(), &kind);
    EXPECT_NE(again, 0u) << "closing must release the port";
    LinkClose(again);
}

// Exclusive mode keeps others out while the link is open and is cleared before the close:
// on a pseudo-terminal whose master stays open (a simulator, a virtual machine's serial
// port) it would outlive the close and refuse every later open by a normal user.
TEST(LinkOpenExclusive, TheCloseLeavesNoExclusiveMode) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    // The second round opens what the first one closed. Root may open a terminal in exclusive mode
    // all the same, so the mode is also read directly after the close, which shows a leftover
    // whoever runs the test.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        LinkKind kind;
        LinkHandle h = LinkOpen(pty.slavePath().c_str(), &kind);
        ASSERT_NE(h, 0u) << "the port reopens after a close";
        EXPECT_TRUE(pty.slaveExclusive()) << "open exclusively";
        LinkClose(h);
        EXPECT_FALSE(pty.slaveExclusive()) << "exclusive mode cleared before the close";
    }
}

TEST(LinkOpenExclusive, APortHeldByAnotherProcessFails) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    TestChild holder;
    // With --no-fork, flock becomes the shell itself and the lock's descriptor stays open in it;
    // exec then turns the shell into sleep. So one process holds the lock, and ending that process
    // releases it. -n makes flock fail at once if the lock is taken.
    ASSERT_TRUE(holder.start(
        {"flock", "--no-fork", "-n", pty.slavePath(), "sh", "-c", "echo held; exec sleep 60"}));
    std::string line;
    // The line is printed only after flock has the lock, so reading it makes sure that the open
    // below meets a held port.
    ASSERT_TRUE(holder.readLine(&line, 10000));
    ASSERT_EQ(line, "held");
    LinkKind kind;
    std::string why;
    EXPECT_EQ(LinkOpen(pty.slavePath().c_str(), &kind, &why), 0u);
    EXPECT_EQ(why, "Device or resource busy (another program has it open)");
    holder.terminate();
}

// Every kind: a read blocked in another thread ends at once when the link is closed.
TEST(LinkClose, EndsABlockedReadOnEveryKind) {
    Dir d;
    TestPty pty;
    ASSERT_TRUE(pty.open());
    TestServer unixServer, tcpServer;
    ASSERT_TRUE(unixServer.listenUnix(d.path + "/s"));
    ASSERT_TRUE(tcpServer.listenTcp());
    WriteFile(d.path + "/file.txt", "");
    ASSERT_EQ(RunAndCapture({"mkfifo", d.path + "/fifo"}, nullptr), 0);

    struct Case {
        std::string name;
        bool serial;
    };
    const Case cases[] = {
        {pty.slavePath(), true},
        {d.path + "/s", false},
        {"tcp:127.0.0.1:" + std::to_string(tcpServer.port()), false},
        {d.path + "/fifo", false},
        {d.path + "/file.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkKind kind;
        LinkHandle h = LinkOpen(c.name.c_str(), &kind);
        // The sockets are connected but not accepted and the FIFO has no writer, so no data comes
        // and a read on them has nothing to return until the close.
        ASSERT_NE(h, 0u);
        if (c.serial) { // the longest read time-out, 25.5 s: the close must not wait for it
            DeviceControlBlock dcb;
            ASSERT_TRUE(SerialGetControlBlock(h, &dcb));
            dcb.readTimeout = 2550;
            ASSERT_TRUE(SerialSetControlBlock(h, dcb));
        }
        std::atomic<bool> reading{false};
        // Starts at 1, which is neither an empty read nor a failure, so the -1 expected below must
        // have come from the reader.
        std::atomic<long> result{1};
        // Repeats while reads come back empty, and the value that ends the loop is the result. The
        // close may thus fall inside a read or between two; in both cases the next result must be
        // -1.
        std::thread reader([&] {
            char buf[64];
            long got;
            do {
                reading = true;
                got = LinkRead(h, buf, sizeof buf);
            } while (got == 0); // an ordinary file at its end turns over
            result = got;
        });
        // Waits until the thread has reached its loop; without this the close could come before
        // the first read and test nothing but a stale handle.
        while (!reading)
            std::this_thread::yield();
        SleepMs(100); // let it block in the read
        LinkClose(h);
        reader.join();
        EXPECT_EQ(result.load(), -1);
        EXPECT_EQ(LinkRead(h, nullptr, 0), -1) << "a closed handle stays closed";
        EXPECT_FALSE(LinkWrite(h, "x", 1));
    }
}

TEST(LinkRead, OrdinaryFileGivesItsBytesThenEmptyReads) {
    Dir d;
    WriteFile(d.path + "/f", "abc\ndef");
    LinkKind kind;
    LinkHandle h = LinkOpen((d.path + "/f").c_str(), &kind);
    ASSERT_NE(h, 0u);
    char buf[64];
    std::string got;
    long n;
    // The end of an ordinary file is an empty read, 0, and stays so on the next read. It is not
    // the -1 by which a stream reports that its far end is gone.
    while ((n = LinkRead(h, buf, sizeof buf)) > 0)
        got.append(buf, size_t(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, "abc\ndef");
    EXPECT_EQ(LinkRead(h, buf, sizeof buf), 0);
    LinkClose(h);
}

TEST(LinkRead, PeerEndsTheStreamThenWritesFail) {
    Dir d;
    TestServer server;
    ASSERT_TRUE(server.listenTcp());
    TestPty pty;
    ASSERT_TRUE(pty.open());
    for (const char *what : {"tcp", "pty"}) {
        SCOPED_TRACE(what);
        bool tcp = std::string(what) == "tcp";
        std::string name = tcp ? "tcp:127.0.0.1:" + std::to_string(server.port()) : pty.slavePath();
        LinkKind kind;
        LinkHandle h = LinkOpen(name.c_str(), &kind);
        ASSERT_NE(h, 0u);
        TestStream peer = tcp ? server.accept(10000) : TestStream();
        // Both arms must be lvalues of the same type for the reference to bind to the object
        // itself, hence the cast of the pty to its base. The TCP peer is a local of this round and
        // is closed with it.
        TestStream &end = tcp ? peer : static_cast<TestStream &>(pty);
        ASSERT_TRUE(end.write("part"));
        char buf[64];
        long n;
        std::string got;
        // A read may bring part of the text, or nothing when the serial line was quiet for its
        // time-out, so it goes on until four bytes are there or the stream ends.
        while (got.size() < 4 && (n = LinkRead(h, buf, sizeof buf)) >= 0)
            got.append(buf, size_t(n));
        EXPECT_EQ(got, "part");
        end.close(); // the peer goes away mid-line (a pty hangs up)
        // Empty reads are passed over, since on a serial line they mean just silence; the first
        // other result must be the end of the stream.
        while ((n = LinkRead(h, buf, sizeof buf)) == 0) {
        }
        EXPECT_EQ(n, -1);
        EXPECT_FALSE(LinkWrite(h, "r\r", 2));
        LinkClose(h);
    }
}

// Why a write failed, for the line below "Terminal connection broken.".
TEST(LinkWrite, AFailedWriteSaysWhy) {
    Dir d;
    TestServer server;
    ASSERT_TRUE(server.listenUnix(d.path + "/s"));
    TestPty pty;
    ASSERT_TRUE(pty.open());
    LinkKind kind;
    {
        SCOPED_TRACE("a pty that hangs up");
        LinkHandle h = LinkOpen(pty.slavePath().c_str(), &kind);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(LinkWrite(h, "r\r", 2));
        // An empty reason means that no write has failed on this handle, which differs from the
        // text given for a closed one.
        EXPECT_EQ(LinkWriteFailure(h), "") << "nothing failed yet";
        pty.hangUp();
        EXPECT_FALSE(LinkWrite(h, "r\r", 2));
        // Only a part is looked for, as the system's own error text may stand before this
        // explanation.
        EXPECT_NE(LinkWriteFailure(h).find("the other end hung up, or the device was removed"),
                  std::string::npos)
            << LinkWriteFailure(h);
        LinkClose(h);
        EXPECT_EQ(LinkWriteFailure(h), "No port or pipe is open") << "a closed handle";
    }
    {
        SCOPED_TRACE("a socket whose server went away");
        LinkHandle h = LinkOpen((d.path + "/s").c_str(), &kind);
        ASSERT_NE(h, 0u);
        TestStream peer = server.accept(10000);
        peer.close();
        bool failed = false;
        for (int i = 0; i < 100 && !failed; ++i) // the first writes may still be taken
            failed = !LinkWrite(h, "r\r", 2);
        ASSERT_TRUE(failed);
        const std::string why = LinkWriteFailure(h);
        // Which of the two comes depends on the kernel: a Unix socket closed with unread bytes
        // reports a reset, and one closed with none left a broken pipe.
        EXPECT_TRUE(why == "Broken pipe (nobody reads it any more)" ||
                    why == "Connection reset by peer")
            << why;
        // Later writes fail at once, for the same reason given in the user's terms.
        EXPECT_FALSE(LinkWrite(h, "r\r", 2));
        EXPECT_EQ(LinkWriteFailure(h), "The other end hung up, or the device was removed");
        LinkClose(h);
    }
    EXPECT_EQ(LinkWriteFailure(0), "No port or pipe is open");
}

// Why the read that ended a stream failed, for the alert of a link that dropped.
TEST(LinkRead, TheReadThatEndsTheStreamSaysWhy) {
    Dir d;
    TestServer server;
    ASSERT_TRUE(server.listenUnix(d.path + "/s"));
    LinkKind kind;
    char buf[64];
    {
        SCOPED_TRACE("a pty that hangs up");
        TestPty pty;
        ASSERT_TRUE(pty.open());
        LinkHandle h = LinkOpen(pty.slavePath().c_str(), &kind);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(LinkReadFailure(h), "") << "nothing failed yet";
        pty.hangUp();
        while (LinkRead(h, buf, sizeof buf) >= 0) {
        }
        // End of stream, or EIO with the cause in brackets.
        EXPECT_NE(LinkReadFailure(h).find("hung up, or the device was removed"), std::string::npos)
            << LinkReadFailure(h);
        LinkClose(h);
        EXPECT_EQ(LinkReadFailure(h), "No port or pipe is open") << "a closed handle";
    }
    {
        SCOPED_TRACE("a socket whose server closed it");
        LinkHandle h = LinkOpen((d.path + "/s").c_str(), &kind);
        ASSERT_NE(h, 0u);
        TestStream peer = server.accept(10000);
        peer.close();
        while (LinkRead(h, buf, sizeof buf) >= 0) {
        }
        EXPECT_EQ(LinkReadFailure(h), "The other end hung up, or the device was removed");
        // Read and write failures are kept apart, so the alert for a dropped link cannot give a
        // reason that belongs to the other direction.
        EXPECT_EQ(LinkWriteFailure(h), "") << "a failed read is no failed write";
        LinkClose(h);
    }
}

TEST(LinkWrite, BytesArriveUnchangedOnEveryStreamKind) {
    Dir d;
    TestPty pty;
    ASSERT_TRUE(pty.open());
    TestServer server;
    ASSERT_TRUE(server.listenUnix(d.path + "/s"));
    // Holds bytes that a terminal or a C string would alter or stop at: line ends, control
    // characters, 0xff and NUL. A line not in raw mode would send \n as \r\n. The s suffix keeps
    // the NUL and the text after it, 11 bytes in all.
    std::string bytes = "r\r\n\x03\x11\x13\xff\0end"s;
    for (bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "pty" : "socket");
        LinkKind kind;
        // The joined path is a temporary that lives until the end of this full expression, so its
        // c_str() holds for the call but must not be kept beyond it.
        LinkHandle h = LinkOpen(serial ? pty.slavePath().c_str() : (d.path + "/s").c_str(), &kind);
        ASSERT_NE(h, 0u);
        if (serial) { // raw line, as the link programs it
            DeviceControlBlock dcb;
            ASSERT_TRUE(SerialGetControlBlock(h, &dcb));
            ASSERT_TRUE(SerialSetControlBlock(h, dcb));
        }
        TestStream peer = serial ? TestStream() : server.accept(10000);
        TestStream &end = serial ? static_cast<TestStream &>(pty) : peer;
        ASSERT_TRUE(LinkWrite(h, bytes.data(), bytes.size()));
        EXPECT_EQ(end.readSome(bytes.size(), 10000), bytes);
        LinkClose(h);
    }
}

// A far end that takes nothing (a stopped debugger, a line held by flow control) fails the
// write once the write time-out has passed, on every stream kind: no writer waits for it
// for ever.
TEST(LinkWrite, AFarEndThatTakesNothingFailsTheWriteAfterItsTimeOut) {
    Dir d;
    TestPty pty;
    ASSERT_TRUE(pty.open());
    TestServer unixServer, tcpServer;
    ASSERT_TRUE(unixServer.listenUnix(d.path + "/s"));
    ASSERT_TRUE(tcpServer.listenTcp());
    ASSERT_TRUE(MakeFifo(d.path + "/fifo"));
    TestStream fifoReader = OpenFifoReader(d.path + "/fifo");
    ASSERT_TRUE(fifoReader.valid());
    struct Case {
        std::string name;
        // Null for the pty and the FIFO, whose far ends are already open before the link is.
        TestServer *server; // accepts the far end
    };
    const Case cases[] = {
        {pty.slavePath(), nullptr},
        {d.path + "/s", &unixServer},
        {"tcp:127.0.0.1:" + std::to_string(tcpServer.port()), &tcpServer},
        {d.path + "/fifo", nullptr},
    };
    // Far more than any of their buffers holds while nobody reads.
    const std::string text(16 << 20, 'n');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkKind kind;
        LinkHandle h = LinkOpen(c.name.c_str(), &kind);
        ASSERT_NE(h, 0u);
        // The accepted end must stay open and unread during the write: if it closed, the write
        // would fail as a hang-up and not by its time-out.
        TestStream peer = c.server ? c.server->accept(10000) : TestStream();
        // Runs in a thread of its own so that the test can give up after 30 seconds. The future's
        // destructor waits for the write, so leaving the test while it still hangs would block;
        // that is why the link is closed first in that case.
        auto write =
            std::async(std::launch::async, [&] { return LinkWrite(h, text.data(), text.size()); });
        const bool ended = write.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!ended)
            LinkClose(h); // lets the hung write go, so the test can end
        ASSERT_TRUE(ended) << "the write waits for a far end that takes nothing";
        EXPECT_FALSE(write.get());
        EXPECT_EQ(LinkWriteFailure(h), "Nothing could be written within the write time-out (is "
                                       "the line held by flow control?)");
        LinkClose(h);
    }
}

TEST(SerialSettings, ControlBlockMapsOntoTheTerminalSettings) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    LinkKind kind;
    LinkHandle h = LinkOpen(pty.slavePath().c_str(), &kind);
    ASSERT_NE(h, 0u);
    struct Case {
        uint16_t readTimeout;
        uint8_t flowFlags, handshakeFlags;
        int vtime;
        bool softwareFlow, hardwareFlow;
    };
    // The time-out is in hundredths of a second and VTIME in tenths, rounded down and held within
    // 1 to 255: 25 gives 2, 0 and 5 give 1, 100 gives 10, and 9999 gives 255. In these rows
    // flowFlags 0x43 turns on software flow, while flowFlags 0x80 or handshakeFlags 0x09 turns on
    // hardware flow.
    const Case cases[] = {
        {10, 0x40, 0x01, 1, false, false},     {25, 0x40, 0x01, 2, false, false},
        {0, 0x40, 0x01, 1, false, false},      {5, 0x40, 0x01, 1, false, false},
        {9999, 0x40, 0x01, 255, false, false}, {100, 0x43, 0x01, 10, true, false},
        {100, 0x80, 0x01, 10, false, true},    {100, 0x40, 0x09, 10, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readTimeout);
        DeviceControlBlock dcb;
        // Reads the block first and changes some fields, so the others go back with the values
        // they had.
        ASSERT_TRUE(SerialGetControlBlock(h, &dcb));
        dcb.readTimeout = c.readTimeout;
        dcb.flowFlags = c.flowFlags;
        dcb.handshakeFlags = c.handshakeFlags;
        dcb.writeTimeout = 100;
        ASSERT_TRUE(SerialSetControlBlock(h, dcb));
        LineSettingsView v;
        ASSERT_TRUE(pty.settings(&v));
        EXPECT_TRUE(v.raw);
        // With VMIN 0 and VTIME above 0, the terminal's own read returns at the first bytes or
        // when the time is up, so it cannot block without end.
        EXPECT_EQ(v.vmin, 0);
        EXPECT_EQ(v.vtime, c.vtime);
        EXPECT_EQ(v.softwareFlow, c.softwareFlow);
        EXPECT_EQ(v.hardwareFlow, c.hardwareFlow);
        EXPECT_TRUE(v.ignoreModemLines);
        // The terminal settings have no place for these values: 9999 is 255 there, and a write
        // time-out does not exist. Getting both back unchanged shows that the link keeps them
        // itself.
        DeviceControlBlock back;
        ASSERT_TRUE(SerialGetControlBlock(h, &back));
        EXPECT_EQ(back.writeTimeout, 100);
        EXPECT_EQ(back.readTimeout, c.readTimeout) << "kept in hundredths, as stored";
    }
    LinkClose(h);
}

TEST(SerialSettings, BitRatesAndLineControl) {
    TestPty pty;
    ASSERT_TRUE(pty.open());
    LinkKind kind;
    LinkHandle h = LinkOpen(pty.slavePath().c_str(), &kind);
    ASSERT_NE(h, 0u);
    for (uint32_t rate : {300u, 9600u, 19200u, 38400u, 57600u, 115200u, 230400u, 921600u}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(SerialSetBitRate(h, rate));
        LineSettingsView v;
        ASSERT_TRUE(pty.settings(&v));
        EXPECT_EQ(v.bitRate, rate);
    }
    // A rate that the terminal has no setting for must be refused, not rounded to a near one. In
    // termios the rate 0 means hang up, so it must not get through either.
    for (uint32_t bad : {0u, 12345u, 0xFFFFFFFFu})
        EXPECT_FALSE(SerialSetBitRate(h, bad)) << bad;

    struct Case {
        uint8_t dataBits, parity, stopBits;
        bool ok, odd, two;
    };
    // Data bits 5 to 8 are taken and 4 and 9 refused. Parity 1 and 3 set the odd sense, 0, 2 and 4
    // leave it clear, and 5 is refused. Stop bits 1 and 2 both show as two stop bits, and 3 is
    // refused.
    const Case cases[] = {
        {8, 0, 0, true, false, false},  {7, 2, 0, true, false, false},
        {7, 1, 2, true, true, true},    {8, 0, 2, true, false, true},
        {8, 3, 0, true, true, false},   {8, 4, 0, true, false, false},
        {5, 0, 1, true, false, true},   {9, 0, 0, false, false, false},
        {4, 0, 0, false, false, false}, {8, 5, 0, false, false, false},
        {8, 0, 3, false, false, false},
    };
    for (const Case &c : cases) {
        // Packs the row into one number for the trace: 8 data bits, parity 0 and stop bits 2 read
        // as 802.
        SCOPED_TRACE(int(c.dataBits) * 100 + c.parity * 10 + c.stopBits);
        LineSettingsView before;
        ASSERT_TRUE(pty.settings(&before));
        EXPECT_EQ(SerialSetLineControl(h, c.dataBits, c.parity, c.stopBits), c.ok);
        LineSettingsView v;
        ASSERT_TRUE(pty.settings(&v));
        if (!c.ok) {
            // The first refused row, 9-0-0, follows 5-0-1, which left two stop bits set. Had the
            // refused row been applied in part, its single stop bit would have cleared that, so
            // the order of the rows matters here.
            EXPECT_EQ(v.twoStopBits, before.twoStopBits) << "a refused setting changes nothing";
            continue;
        }
        // A pseudo-terminal always reports cs8 without parity generation; the parity sense
        // and the stop bits it keeps.
        EXPECT_EQ(v.dataBits, 8);
        EXPECT_FALSE(v.parity);
        EXPECT_EQ(v.parityOdd, c.odd);
        EXPECT_EQ(v.twoStopBits, c.two);
    }
    LinkClose(h);
}

// A serial read ends when the requested length has arrived or the line has been quiet for
// the read time-out; a burst without a quiet gap is one read, however slowly it trickles.
namespace {
// A pseudo-terminal with a link opened on it and the given read time-out in hundredths of a
// second. A constructor cannot use ASSERT, so the outcome of the steps is gathered in ok, where
// the first failure skips the rest; a test must check it before using the line.
struct SerialLine {
    explicit SerialLine(uint16_t readTimeout) {
        ok = pty.open() && (h = LinkOpen(pty.slavePath().c_str(), &kind)) != 0;
        DeviceControlBlock dcb;
        ok = ok && SerialGetControlBlock(h, &dcb);
        dcb.readTimeout = readTimeout;
        ok = ok && SerialSetControlBlock(h, dcb);
    }
    // The body runs before the members are destroyed, so the link closes while the pty's master is
    // still open.
    ~SerialLine() { LinkClose(h); }
    // Writes the text a byte at a time, `gapMs` apart, from another thread.
    std::thread pace(const std::string &text, unsigned gapMs) {
        // The text is captured by value, so a temporary may be passed, but the line is captured by
        // pointer: the thread must be joined before the SerialLine goes.
        return std::thread([this, text, gapMs] {
            for (char c : text) {
                pty.write(&c, 1);
                SleepMs(gapMs);
            }
        });
    }
    TestPty pty;
    LinkKind kind = LINK_FILE;
    LinkHandle h = 0;
    bool ok = false;
};

// Uses the steady clock, which changes to the system time do not move, and drops fractions of a
// millisecond, so 249.9 ms counts as 249.
long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - since)
                    .count());
}
} // namespace

TEST(SerialRead, APacedBurstIsOneRead) {
    SerialLine line(25);
    ASSERT_TRUE(line.ok);
    // A command's echo and its answer, as a debugger paced at a byte a millisecond sends them.
    const std::string burst = "r\r\neax=00000000 ebx=00000001 ecx=000002\r\n##";
    // Far below the 512 bytes asked for, so a full buffer cannot end the read; only the 250 ms of
    // silence after the last byte can.
    ASSERT_EQ(burst.size(), 43u);
    std::thread writer = line.pace(burst, 1);
    char buf[512];
    long first = LinkRead(line.h, buf, sizeof buf);
    // Joined before the next ASSERT, since a failed one returns at once, and destroying a thread
    // that was not joined ends the whole program.
    writer.join();
    ASSERT_GE(first, 0);
    EXPECT_EQ(std::string(buf, size_t(first)), burst);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LinkRead(line.h, buf, sizeof buf), 0) << "the quiet line ends the next read empty";
    // The time-out is 25 hundredths, 250 ms; the bound leaves 10 ms for the grain of the clocks.
    EXPECT_GE(ElapsedMs(start), 240);
}

TEST(SerialRead, TheRequestedLengthEndsAReadAtOnce) {
    SerialLine line(2550); // a read time-out far longer than the test may take
    ASSERT_TRUE(line.ok);
    ASSERT_TRUE(line.pty.write("0123456789abcdef"));
    char buf[64];
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(LinkRead(line.h, buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_LT(ElapsedMs(start), 5000) << "a full read does not wait for a quiet line";
    // Six bytes, abcdef, are left over from the first read. The four paced ones bring the count to
    // the ten asked for, which ends the read long before the 25.5 s of silence would.
    std::thread writer = line.pace("ghij", 5);
    long got = LinkRead(line.h, buf, 10);
    writer.join();
    // A failed read gives -1, which as a size_t would be a huge length; it is taken as 0, so the
    // comparison fails instead.
    EXPECT_EQ(std::string(buf, size_t(std::max(got, 0L))), "abcdefghij")
        << "the rest and the paced bytes fill the next read";
}

TEST(SerialRead, AQuietGapEndsARead) {
    SerialLine line(10);
    ASSERT_TRUE(line.ok);
    std::thread writer([&] {
        line.pty.write("abc");
        // Four times the line's 100 ms read time-out, so the first read ends well before the
        // second text is written.
        SleepMs(400);
        line.pty.write("def");
    });
    char buf[64];
    std::vector<std::string> reads;
    // Reads that end empty during the pause are skipped, so just the two with data are gathered; a
    // negative result stops the loop so that a broken line cannot keep it running.
    for (long got = 0; reads.size() < 2 && got >= 0;)
        if ((got = LinkRead(line.h, buf, sizeof buf)) > 0)
            reads.emplace_back(buf, size_t(got));
    writer.join();
    EXPECT_EQ(reads, (std::vector<std::string>{"abc", "def"}));
}

// The stored hundredths are honoured as they are, not rounded to the tenths of VTIME.
TEST(SerialRead, TheReadTimeOutCountsHundredths) {
    struct Case {
        uint16_t readTimeout;
        long atLeastMs;
    };
    // VTIME alone would give 200 ms for 25 and 100 ms for 15, both below the bounds, so these rows
    // fail if the stored value is rounded down to tenths. Only lower bounds are checked, because a
    // busy machine may take longer.
    const Case cases[] = {{25, 250}, {2, 20}, {15, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readTimeout);
        SerialLine line(c.readTimeout);
        ASSERT_TRUE(line.ok);
        DeviceControlBlock back;
        ASSERT_TRUE(SerialGetControlBlock(line.h, &back));
        EXPECT_EQ(back.readTimeout, c.readTimeout);
        char buf[16];
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(LinkRead(line.h, buf, sizeof buf), 0);
        EXPECT_GE(ElapsedMs(start), c.atLeastMs);
    }
}

// Pipes have no read time-out: a read ends as soon as data is there.
TEST(SerialRead, APipeReadEndsWhenDataIsThere) {
    Dir d;
    TestServer server;
    ASSERT_TRUE(server.listenUnix(d.path + "/s"));
    LinkKind kind;
    LinkHandle h = LinkOpen((d.path + "/s").c_str(), &kind);
    ASSERT_NE(h, 0u);
    TestStream peer = server.accept(10000);
    ASSERT_TRUE(peer.write("ab"));
    char buf[64];
    auto start = std::chrono::steady_clock::now();
    long got = LinkRead(h, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, size_t(std::max(got, 0L))), "ab");
    // The read asked for 64 bytes and got 2, so it must have ended on the data and not waited for
    // the buffer to fill.
    EXPECT_LT(ElapsedMs(start), 5000);
    LinkClose(h);
}

TEST(SerialSettings, RequestsOnOtherKindsFailQuietly) {
    Dir d;
    WriteFile(d.path + "/f", "x");
    LinkKind kind;
    LinkHandle h = LinkOpen((d.path + "/f").c_str(), &kind);
    ASSERT_NE(h, 0u);
    DeviceControlBlock dcb;
    EXPECT_FALSE(SerialGetControlBlock(h, &dcb));
    EXPECT_FALSE(SerialSetControlBlock(h, dcb));
    EXPECT_FALSE(SerialSetBitRate(h, 9600));
    EXPECT_FALSE(SerialSetLineControl(h, 8, 0, 0));
    EXPECT_FALSE(SerialSetModemLines(h, 3, 0xFF));
    LinkClose(h);
    // The number of a closed link and 0 must both be refused, and not reach some other open
    // device.
    EXPECT_FALSE(SerialSetBitRate(h, 9600)) << "stale handle";
    EXPECT_FALSE(SerialSetBitRate(0, 9600));
}

TEST(SerialDevices, ListNamesOnlyDevicePaths) {
    std::string names[64];
    size_t n = ListSerialDevices(names, 64);
    // The count is at most the room given. It may be 0 on a machine without serial ports, and then
    // the loop below checks nothing.
    ASSERT_LE(n, 64u);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(names[i]);
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this tests for the prefix.
        EXPECT_EQ(names[i].rfind("/dev/", 0), 0u);
    }
    // With no room the result is 0: the count is of names stored, not of devices found.
    EXPECT_EQ(ListSerialDevices(names, 0), 0u);
}
