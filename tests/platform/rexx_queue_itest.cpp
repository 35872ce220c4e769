// The macro run's data-queue service on its own, over real loopback connections: it serves
// only a connection that has named its token, answers the interpreter's requests in the
// protocol's framing, keeps room for its client among strangers and is gone once stopped.
#include "platform/rexx/rexx_queue_server.h"

#include "platform/testing/test_devices.h"

#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Held around each access to g_pushed: the append in on_push, the clearing in SetUp and the copy
// in pushed().
std::mutex g_lock;
std::vector<std::string> g_pushed;
// Atomic because on_queued reads it without taking g_lock.
std::atomic<uint32_t> g_count{0};

void on_push(std::string_view text) {
    std::lock_guard lock(g_lock);
    // Stores its own copy of the text, so the tests can look at it after the caller's buffer is
    // gone.
    g_pushed.emplace_back(text);
}
uint32_t on_queued() {
    return g_count.load();
}

// Frames a request as the letter, the data's length in six uppercase hex digits, then the data:
// request('F', "r") gives "F000001r".
std::string request(char letter, const std::string &data) {
    // Room for exactly the letter, six digits and the terminating null. Data longer than 0xFFFFFF
    // bytes would need a seventh digit, which snprintf would cut off.
    char head[8];
    std::snprintf(head, sizeof head, "%c%06zX", letter, data.size());
    return head + data;
}

class QueueService : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            // The globals outlive each fixture, so what an earlier test pushed has to go before a
            // new server starts.
            std::lock_guard lock(g_lock);
            g_pushed.clear();
        }
        g_count = 0;
        RexxHandlers h{};
        h.push = on_push;
        h.queued = on_queued;
        server = std::make_unique<RexxQueueServer>(h);
        ASSERT_TRUE(server->start());
        const std::string &name = server->queueName();
        size_t at = name.find("@127.0.0.1:");
        ASSERT_NE(at, std::string::npos) << name;
        port = uint16_t(std::stoi(name.substr(at + 11)));
    }

    TestStream connect() {
        TestStream s = ConnectLoopback(port);
        EXPECT_TRUE(s.valid());
        return s;
    }
    // Sends a request and reads the answer's seven header bytes and `data` more.
    static std::string ask(TestStream &s, char letter, const std::string &data,
                           size_t answerData = 0) {
        EXPECT_TRUE(s.write(request(letter, data)));
        // The caller has to name the exact length of the data. Bytes left unread would be taken
        // for the start of the next answer.
        return s.readSome(7 + answerData, 5000);
    }
    // True when the service has closed the connection.
    static bool closed(TestStream &s) {
        char c;
        // Only a negative result counts as closed; a byte that arrives instead makes the check
        // fail.
        return s.read(&c, 1, 5000) < 0;
    }
    // Returns a copy made under the lock, so the caller can compare it without holding anything.
    std::vector<std::string> pushed() {
        std::lock_guard lock(g_lock);
        return g_pushed;
    }

    std::unique_ptr<RexxQueueServer> server;
    uint16_t port = 0;
};

TEST_F(QueueService, TheNameIsARandomTokenOnTheLoopbackAddress) {
    const std::string &token = server->token();
    // 38 is the six letters of "ZELVON" plus 32 hex digits.
    EXPECT_EQ(token.size(), 38u);
    EXPECT_EQ(token.rfind("ZELVON", 0), 0u);
    // The search starts at 6 because the prefix has letters that are no hex digits.
    EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF", 6), std::string::npos) << token;
    EXPECT_EQ(server->queueName(), token + "@127.0.0.1:" + std::to_string(port));
    RexxQueueServer other(RexxHandlers{});
    ASSERT_TRUE(other.start());
    EXPECT_NE(other.token(), token);
}

TEST_F(QueueService, StrangersAreDroppedWithoutEffect) {
    const std::string token = server->token();
    struct Case {
        const char *what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a queue before any selection", request('F', "r")},
        {"a push before any selection", request('L', "r")},
        {"a count before any selection", request('N', "")},
        {"a wrong token", request('S', "ZELVON0000")},
        {"the token in another case", request('S', "zelvon" + token.substr(6))},
        {"the token with its address", request('S', server->queueName())},
        {"an over-long name", request('S', std::string(300, 'Z'))},
        {"a malformed length", "S00X004ABCD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a connection of its own, as the service is expected to close it.
        TestStream s = connect();
        ASSERT_TRUE(s.write(c.bytes));
        EXPECT_TRUE(closed(s));
    }
    // Looked at only after each connection was seen to close, so a push made before the drop would
    // show up here.
    EXPECT_TRUE(pushed().empty());
}

TEST_F(QueueService, ASelectedConnectionIsServed) {
    TestStream s = connect();
    const std::string token = server->token();
    EXPECT_EQ(ask(s, 'S', token), "0000000");
    // An answer is one result digit and six hex digits of length, then the data: 0x26 is 38, the
    // token's length.
    EXPECT_EQ(ask(s, 'G', "", token.size()), "0000026" + token);
    EXPECT_EQ(ask(s, 'F', "db 30:1000"), "0000000");
    EXPECT_EQ(ask(s, 'L', "r"), "0000000");
    EXPECT_EQ(ask(s, 'F', ""), "0000000");
    g_count = 0x1234;
    // For a count, the six digits carry the number itself and no data follows.
    EXPECT_EQ(ask(s, 'N', ""), "0001234");
    EXPECT_EQ(ask(s, 'p', ""), "1000000") << "a pull always finds the queue empty";
    // A refused request must not cost the connection its selection: the push after these four
    // refusals still succeeds.
    EXPECT_EQ(ask(s, 'S', "OTHER"), "2000000") << "no other queue is served";
    EXPECT_EQ(ask(s, 'C', "NEWQUEUE"), "2000000");
    EXPECT_EQ(ask(s, 'D', "OTHER"), "2000000");
    EXPECT_EQ(ask(s, 'T', "000005"), "2000000");
    EXPECT_EQ(ask(s, 'F', "still served"), "0000000");
    // Both 'F' and 'L' reach the push handler, in the order sent, and an empty line counts as an
    // entry.
    EXPECT_EQ(pushed(), (std::vector<std::string>{"db 30:1000", "r", "", "still served"}));
    // A request that comes in pieces is taken when it is whole.
    std::string big(100000, 'x');
    std::string bytes = request('F', big);
    // The cut falls inside the seven-byte header: 100000 is 0x186A0, so the first piece is "F0186"
    // and the length is still incomplete.
    ASSERT_TRUE(s.write(bytes.substr(0, 5)));
    ASSERT_TRUE(s.write(bytes.substr(5)));
    EXPECT_EQ(s.readSome(7, 5000), "0000000");
    EXPECT_EQ(pushed().back(), big);
}

TEST_F(QueueService, StrangersCannotCrowdOutTheInterpreter) {
    // The vector keeps all 20 connections open and silent while the real client connects after
    // them.
    std::vector<TestStream> strangers;
    for (int i = 0; i < 20; ++i)
        strangers.push_back(connect());
    TestStream s = connect();
    EXPECT_EQ(ask(s, 'S', server->token()), "0000000");
    EXPECT_EQ(ask(s, 'F', "through"), "0000000");
    EXPECT_EQ(pushed(), std::vector<std::string>{"through"});
}

TEST_F(QueueService, AStoppedServiceListensNoMore) {
    TestStream s = connect();
    EXPECT_EQ(ask(s, 'S', server->token()), "0000000");
    // Stopped with a selected client still connected, so the test covers both the open connection
    // and the listening port.
    server->stop();
    EXPECT_TRUE(closed(s));
    EXPECT_FALSE(ConnectLoopback(port).valid());
}

} // namespace
