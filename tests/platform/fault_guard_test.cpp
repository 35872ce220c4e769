// The fault guard turns processor faults and aborts into a failed result on this thread.
#include "platform/fault_guard.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {
volatile int *volatile g_nowhere =
    nullptr; // the compiler may neither see the null nor drop the store
volatile int g_zero = 0;

struct Case {
    const char *name;
    void (*body)();
};

void NullWrite() {
    *g_nowhere = 1;
}
void DivideByZero() {
    volatile int r = 10 / g_zero;
    (void)r;
}
void Abort() {
    RaiseGuardAbort();
}

constexpr Case kFaults[] = {
    {"null write", NullWrite}, {"integer divide by zero", DivideByZero}, {"abort", Abort}};
} // namespace

TEST(FaultGuard, FaultsBecomeFailedResultsAndTheThreadGoesOn) {
    for (const Case &c : kFaults) {
        SCOPED_TRACE(c.name);
        // Twice: a fault must not leave its signal blocked for the next one.
        for (int round = 0; round < 2; ++round) {
            bool reached = false;
            EXPECT_FALSE(RunGuarded([&] {
                c.body();
                reached = true;
            }));
            EXPECT_FALSE(reached);
        }
    }
    int value = 0;
    EXPECT_TRUE(RunGuarded([&] { value = 7; }));
    EXPECT_EQ(value, 7);
}

TEST(FaultGuard, AbandonedFramesAreDestroyed) {
    auto tracker = std::make_shared<int>(0);
    EXPECT_FALSE(RunGuarded([&] {
        std::shared_ptr<int> copy = tracker;
        NullWrite();
    }));
    EXPECT_EQ(tracker.use_count(), 1);
}

TEST(FaultGuard, WorksOnAnotherThreadToo) {
    bool guarded = true;
    std::thread t([&] { guarded = RunGuarded(DivideByZero); });
    t.join();
    EXPECT_FALSE(guarded);
}
