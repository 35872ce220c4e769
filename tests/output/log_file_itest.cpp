// The log file against what users and faults do to it: a FIFO whose reader goes away, a file
// on disk that must hold recent lines before the log is closed, a fault in a guarded writer.
#include "core/log_file.h"

#include "core/client_messages.h"
#include "platform/os/fault_guard.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "platform/ui/application.h"
#include "tests/support/app_windows.h"
#include "tests/support/recording_window.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeTestDir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        LogClose();
        RemoveTestDir(dir);
    }
    std::string dir;
};

} // namespace

// A log that is a FIFO whose reader went away: the writes fail, the program goes on.
TEST_F(LogFile, AFifoWhoseReaderLeftDoesNotEndTheProgram) {
    const std::string fifo = dir + "/log.fifo";
    ASSERT_TRUE(MakeFifo(fifo));
    TestStream reader = OpenFifoReader(fifo);
    ASSERT_TRUE(reader.valid());
    ASSERT_TRUE(LogOpen(fifo.c_str(), false));
    LogWriteText("first line\n");
    LogFlush();
    char buf[64];
    EXPECT_EQ(reader.read(buf, sizeof buf, 10000), 11);
    reader.close(); // the reader goes away
    for (int i = 0; i < 100; ++i)
        LogWriteText("nobody reads this line any more\n");
    LogFlush();
    LogClose();
    EXPECT_FALSE(LogIsOpen());

    // Still here, and logging to a file works as before.
    const std::string file = dir + "/after.log";
    ASSERT_TRUE(LogOpen(file.c_str(), false));
    LogWriteText("after the broken pipe\n");
    LogClose();
    EXPECT_EQ(ReadFile(file), "after the broken pipe\n");
}

// Why an open failed names the file in full, so the alert says which one; an open that
// works leaves no old reason behind.
TEST_F(LogFile, AnOpenFailureNamesTheFileAndTheReason) {
    struct Case {
        std::string name;
        std::string failure;
    };
    const Case cases[] = {
        {"", "No log file name is set"},
        {dir, dir + ": Is a directory"},
        {dir + "/missing/x.log", dir + "/missing/x.log: No such file or directory"},
        {dir + "/./missing/../missing/y.log", dir + "/missing/y.log: No such file or directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LogOpen(c.name.c_str(), false));
        EXPECT_EQ(LogFailure(), c.failure);
        const std::string good = dir + "/good.log";
        ASSERT_TRUE(LogOpen(good.c_str(), false));
        EXPECT_EQ(LogFailure(), "");
        LogClose();
    }
}

// A full disk (/dev/full takes nothing): the first failed write is told to the client once,
// naming the file and the reason; logging goes on, and later failures of the same log are
// not told again. The next opened log is told afresh.
TEST_F(LogFile, AFailedWriteIsToldOncePerOpenedLog) {
    testkit::RecordingWindow client;
    testkit::WireAppWindows wired({.client = client});
    for (int opened = 1; opened <= 2; ++opened) {
        SCOPED_TRACE(opened);
        ASSERT_TRUE(LogOpen("/dev/full", opened == 2));
        for (int i = 0; i < 50; ++i) {
            LogWriteText("a line the disk has no room for\n");
            LogFlush();
        }
        EXPECT_TRUE(LogIsOpen()) << "logging goes on";
        ASSERT_TRUE(client.waitFor(UM_LOGFAILED, size_t(opened), 5000));
        EXPECT_EQ(LogFailure(), "/dev/full: No space left on device");
        LogClose();
        testkit::WaitFor([] { return false; }, 200); // anything late would arrive now
        EXPECT_EQ(client.count(UM_LOGFAILED), size_t(opened)) << "told once, not per line";
    }
}

// Text still buffered when the log is closed fails as the close writes it: told all the same.
TEST_F(LogFile, AWriteThatFailsOnlyAtTheCloseIsTold) {
    testkit::RecordingWindow client;
    testkit::WireAppWindows wired({.client = client});
    ASSERT_TRUE(LogOpen("/dev/full", false));
    LogWriteText("short, still in the stream's buffer\n");
    EXPECT_EQ(client.count(UM_LOGFAILED), 0u);
    LogClose();
    EXPECT_FALSE(LogIsOpen());
    ASSERT_TRUE(client.waitFor(UM_LOGFAILED, 1, 5000));
    EXPECT_EQ(LogFailure(), "/dev/full: No space left on device");
}

// While a flood goes on the log reaches the disk at least once a second, even though the
// receive thread never runs out of input to flush at.
TEST_F(LogFile, AFloodReachesTheDiskAtLeastOnceASecond) {
    const std::string file = dir + "/flood.log";
    ASSERT_TRUE(LogOpen(file.c_str(), false));
    std::string written;
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1300)) {
        const std::string piece = "line " + std::to_string(written.size()) + "\n";
        LogWrite(piece.data(), piece.size()); // far less than a stream buffer in all
        written += piece;
        SleepMs(20);
    }
    std::string onDisk = ReadFile(file);
    EXPECT_FALSE(onDisk.empty()) << "nothing on the disk after more than a second";
    EXPECT_EQ(written.compare(0, onDisk.size(), onDisk), 0);
    LogClose();
    EXPECT_EQ(ReadFile(file), written);
}

// A fault inside a library call made under the log's lock (a wild text pointer handed to the
// log by a guarded engine request) leaves the log usable by every other writer.
TEST_F(LogFile, AFaultWhileWritingLeavesTheLogUsable) {
    const std::string file = dir + "/fault.log";
    ASSERT_TRUE(LogOpen(file.c_str(), false));
    LogWriteText("before\n");
    const char *volatile wild = reinterpret_cast<const char *>(16);
    EXPECT_FALSE(RunGuarded([&] { LogWrite(wild, 100); }));
    // Another thread writes: before, it waited forever for the lock the fault left held.
    auto done = std::make_shared<EventSem>();
    std::thread([done] {
        LogWriteText("after\n");
        done->post();
    }).detach();
    ASSERT_TRUE(done->wait(std::chrono::milliseconds(10000))) << "the log's lock stayed held";
    LogClose();
    EXPECT_EQ(ReadFile(file), "before\nafter\n");
}

// A writer blocked in a log write (a FIFO nobody reads) holds the stream: neither the shutdown
// watchdog's exit nor the other users of the log may wait for it.
namespace {
// Writes to the log from its own thread until a write blocks and until `stop` is set;
// `blocked` is posted once the writes have stopped coming back.
struct Filler {
    std::shared_ptr<EventSem> blocked = std::make_shared<EventSem>();
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);

    void start() {
        std::thread([blocked = blocked, stop = stop] {
            const std::string chunk(4096, 'x');
            auto last = std::make_shared<std::atomic<int64_t>>(0);
            std::thread([blocked, last] {
                for (int64_t seen = -1; seen != last->load(); SleepMs(300))
                    seen = last->load();
                blocked->post();
            }).detach();
            for (int64_t i = 1; !*stop; ++i) {
                LogWrite(chunk.data(), chunk.size());
                LogFlush();
                *last = i;
            }
        }).detach();
    }
};

[[noreturn]] void ExitWhileAWriterIsBlocked(const std::string &fifo) {
    TestStream reader = OpenFifoReader(fifo); // never reads
    if (!LogOpen(fifo.c_str(), false))
        std::_Exit(98);
    Filler filler;
    filler.start();
    if (!filler.blocked->wait(std::chrono::milliseconds(20000)))
        std::_Exit(97);
    std::thread([] { // a hung exit is this test's failure, not the run's
        SleepMs(10000);
        std::_Exit(99);
    })
        .detach();
    ExitProcessNow(2);
}
} // namespace

TEST_F(LogFile, ExitDoesNotWaitForABlockedWriter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string fifo = dir + "/stuck.fifo";
    ASSERT_TRUE(MakeFifo(fifo));
    EXPECT_EXIT(ExitWhileAWriterIsBlocked(fifo), testing::ExitedWithCode(2), "");
}

TEST_F(LogFile, ABlockedWriterHoldsUpNoOtherUserForLong) {
    const std::string fifo = dir + "/stuck.fifo";
    ASSERT_TRUE(MakeFifo(fifo));
    TestStream reader = OpenFifoReader(fifo);
    ASSERT_TRUE(LogOpen(fifo.c_str(), false));
    Filler filler;
    filler.start();
    ASSERT_TRUE(filler.blocked->wait(std::chrono::milliseconds(20000)));
    *filler.stop = true; // its blocked write is its last

    auto closed = std::make_shared<EventSem>();
    std::thread([closed] { // the engine's close, then its log dialog's next open
        LogClose();
        closed->post();
    })
        .detach();
    EXPECT_TRUE(closed->wait(std::chrono::milliseconds(10000))) << "the close waited";
    EXPECT_FALSE(LogIsOpen());
    const std::string file = dir + "/next.log";
    EXPECT_FALSE(LogOpen(file.c_str(), false)) << "no new log while the old one is stuck";

    // The reader drains the FIFO: the stuck writer goes on, and the log can be opened again.
    char buf[65536];
    while (reader.read(buf, sizeof buf, 200) > 0) {
    }
    reader.close(); // from here the writer's writes fail
    EXPECT_TRUE(LogOpen(file.c_str(), false));
    LogWriteText("fresh\n");
    LogClose();
    EXPECT_EQ(ReadFile(file), "fresh\n");
}
