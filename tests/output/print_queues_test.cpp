// Settling the stored print queue name against the spooler's queues.
#include "output/print_queues.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks how a stored queue name is matched to a list of queues: SettlePrintQueueName rewrites the
// name buffer in place and returns the queue's index, while FindPrintQueue just looks a name up.
// Queues builds the list in the order given, which matters because the results are positions and
// the first queue is the last resort.
std::vector<PrintQueueInfo> Queues(std::initializer_list<const char *> names) {
    std::vector<PrintQueueInfo> q;
    for (const char *n : names)
        q.push_back({n, std::string("comment of ") + n, "driver"});
    return q;
}

TEST(PrintQueueName, SettlesToAnExistingQueue) {
    // Five characters more than the 31 that fit into name[32] beside the terminator.
    const std::string longName = "HP_Color_LaserJet_MFP_M281fdw_7B5AF1"; // 36 characters
    struct Case {
        const char *what;
        std::vector<PrintQueueInfo> queues;
        const char *systemDefault;
        std::string stored;
        std::string settled;
        int32_t index;
    };
    // The stored name is tried first, then the system default up to its ';', then the first queue.
    // With "gone" stored and "b;extra" as default, "b" is found at index 1. A stored name of 31
    // characters may stand for a longer queue name, but "ab" does not match "abc".
    const Case cases[] = {
        {"no queue leaves the name", {}, "", "kept", "kept", -1},
        {"a known name stays", Queues({"a", "b", "c"}), "c", "b", "b", 1},
        {"empty becomes the default", Queues({"a", "b", "c"}), "c", "", "c", 2},
        {"unknown becomes the default", Queues({"a", "b", "c"}), "c", "gone", "c", 2},
        {"the default is cut at ';'", Queues({"a", "b"}), "b;extra", "gone", "b", 1},
        {"no default setting: the first queue", Queues({"a", "b"}), "", "gone", "a", 0},
        {"a default naming no queue: the first", Queues({"a", "b"}), "z", "", "a", 0},
        {"names are case-sensitive", Queues({"Laser", "laser"}), "Laser", "laser", "laser", 1},
        {"a long name is stored cut to the field and found again", Queues({"a", longName.c_str()}),
         longName.c_str(), "", longName.substr(0, 31), 1},
        {"a cut name finds its queue", Queues({"a", longName.c_str()}), "a", longName.substr(0, 31),
         longName.substr(0, 31), 1},
        {"a short prefix is no match", Queues({"a", "abc"}), "a", "ab", "a", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char name[32] = {};
        // Copies at most 31 bytes into a zeroed array, so the name stays terminated.
        std::strncpy(name, c.stored.c_str(), sizeof name - 1);
        EXPECT_EQ(SettlePrintQueueName(c.queues, c.systemDefault, name, sizeof name), c.index);
        EXPECT_EQ(std::string(name), c.settled);
    }
}

TEST(PrintQueueName, AnUnterminatedStoredNameIsReadWithinTheField) {
    char name[32];
    // The 32 bytes match no queue, so the default replaces them, this time with a terminator.
    std::memset(name, 'q', sizeof name); // an edited profile: no terminator at all
    const auto queues = Queues({"a"});
    EXPECT_EQ(SettlePrintQueueName(queues, "a", name, sizeof name), 0);
    EXPECT_STREQ(name, "a");
}

TEST(PrintQueueName, FindIsExact) {
    const auto queues = Queues({"a", "b", "a"});
    EXPECT_EQ(FindPrintQueue(queues, "a"), 0) << "the first of equal names";
    EXPECT_EQ(FindPrintQueue(queues, "b"), 1);
    EXPECT_EQ(FindPrintQueue(queues, "A"), -1);
    // Unlike settling, the lookup has no fallback: an empty name gives -1.
    EXPECT_EQ(FindPrintQueue(queues, ""), -1);
}

} // namespace
