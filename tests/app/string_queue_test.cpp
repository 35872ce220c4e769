// StringQueue: appends and removals at every place of the list, with and without its lock,
// and removals by one thread while another appends.
#include "core/string_queue.h"

#include "platform/os/thread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The texts from head to tail, checking the links both ways and the count on the way.
std::vector<std::string> Texts(const StringQueue &q) {
    std::vector<std::string> out;
    const StringQueueNode *prev = nullptr;
    for (const StringQueueNode *n = q.head; n; n = n->next) {
        EXPECT_EQ(n->prev, prev) << "at " << n->text;
        out.emplace_back(n->text);
        prev = n;
    }
    EXPECT_EQ(q.tail, prev);
    EXPECT_EQ(q.count, out.size());
    EXPECT_EQ(q.head == nullptr, q.count == 0);
    EXPECT_EQ(q.tail == nullptr, q.count == 0);
    return out;
}

StringQueueNode *Nth(const StringQueue &q, size_t i) {
    StringQueueNode *n = q.head;
    while (i-- > 0 && n)
        n = n->next;
    return n;
}

} // namespace

TEST(StringQueue, RemovingTheHeadAMiddleNodeOrTheTail) {
    struct Case {
        const char *what;
        size_t length, removed;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the only node", 1, 0, {}},
        {"the head of two", 2, 0, {"1"}},
        {"the tail of two", 2, 1, {"0"}},
        {"the head of three", 3, 0, {"1", "2"}},
        {"the middle of three", 3, 1, {"0", "2"}},
        {"the tail of three", 3, 2, {"0", "1"}},
        {"inside a longer list", 5, 3, {"0", "1", "2", "4"}},
    };
    RecursiveMutex lock;
    for (bool locked : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (locked ? ", locked" : ""));
            StringQueue q;
            q.lock = locked ? &lock : nullptr;
            for (size_t i = 0; i < c.length; ++i)
                StringQueueAppend(&q, StringQueueNewNode(std::to_string(i).c_str()));
            EXPECT_EQ(StringQueueRemove(&q, Nth(q, c.removed)), 1);
            EXPECT_EQ(Texts(q), c.left);
            // The list goes on working from the state left behind.
            StringQueueAppend(&q, StringQueueNewNode("new"));
            std::vector<std::string> grown = c.left;
            grown.push_back("new");
            EXPECT_EQ(Texts(q), grown);
            StringQueueClear(&q);
            EXPECT_TRUE(Texts(q).empty());
        }
    }
}

TEST(StringQueue, ClearingAnEmptyOrLockedQueue) {
    StringQueue empty;
    StringQueueClear(&empty);
    EXPECT_TRUE(Texts(empty).empty());
    RecursiveMutex lock;
    StringQueue q;
    q.lock = &lock;
    for (const char *t : {"a", "b", "c"})
        StringQueueAppend(&q, StringQueueNewNode(t));
    std::lock_guard held(lock); // the holder may clear: Remove takes the lock again
    StringQueueClear(&q);
    EXPECT_TRUE(Texts(q).empty());
}

TEST(StringQueue, ANullTextBecomesAnEmptyOne) {
    StringQueue q;
    StringQueueAppend(&q, StringQueueNewNode(nullptr));
    EXPECT_EQ(Texts(q), std::vector<std::string>{""});
    StringQueueClear(&q);
}

// As the receive thread appends captured lines and a macro takes them from the head (and the
// engine removes others), no line is lost, doubled or reordered, and the links stay whole.
TEST(StringQueue, RemovalsWhileAnotherThreadAppends) {
    constexpr int kLines = 20000;
    RecursiveMutex lock;
    StringQueue q;
    q.lock = &lock;
    std::atomic<bool> done{false};
    std::thread appender([&] {
        for (int i = 0; i < kLines; ++i)
            StringQueueAppend(&q, StringQueueNewNode(std::to_string(i).c_str()));
        done = true;
    });
    std::vector<int> taken;
    int middles = 0, tails = 0;
    while (!done || q.count > 0) {
        std::lock_guard g(lock);
        if (q.count == 0)
            continue;
        // Mostly the head, as a macro reads; now and then a middle node or the tail.
        StringQueueNode *n = q.head;
        if (q.count >= 3 && taken.size() % 7 == 3) {
            n = q.head->next;
            ++middles;
        } else if (q.count >= 2 && taken.size() % 11 == 5) {
            n = q.tail;
            ++tails;
        }
        taken.push_back(std::stoi(n->text));
        StringQueueRemove(&q, n);
    }
    appender.join();
    EXPECT_TRUE(Texts(q).empty());
    ASSERT_EQ(taken.size(), size_t(kLines));
    std::vector<bool> seen(kLines, false);
    for (int v : taken) {
        ASSERT_FALSE(seen[size_t(v)]) << v << " taken twice";
        seen[size_t(v)] = true;
    }
    EXPECT_GT(middles, 0);
    EXPECT_GT(tails, 0);
}
