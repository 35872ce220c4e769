// The fault guard turns processor faults and aborts into a failed result on this thread.
#include "platform/os/fault_guard.h"

#include "platform/os/thread.h"

#include <cstring>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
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

// A fault inside a C library function unwinds past a frame that called it while holding a
// scoped lock: such a frame needs no cleanup for a call that cannot throw, so its lock would
// stay held. The guard lets go of it instead.
namespace {
const char *volatile g_wild = reinterpret_cast<const char *>(16); // not null: no UB check
volatile size_t g_length = 64;
char g_sink[128];

template <class M> [[gnu::noipa]] void CopyUnderLock(M &m) {
    std::lock_guard g(m);
    std::memcpy(g_sink, g_wild, g_length);
}
// Taken twice, so this frame has a cleanup (the first hold's, should the second taking throw)
// and the runtime gives up on the fault's exception here: both holds go all the same.
[[gnu::noipa]] void MeasureUnderLockTwice(RecursiveMutex &m) {
    std::lock_guard a(m);
    std::lock_guard b(m);
    g_sink[0] = char(std::strlen(g_wild));
}
[[gnu::noipa]] void CopyFromWild() {
    std::memcpy(g_sink, g_wild, g_length);
}

// Whether another thread can take the lock now (the holder's own try would succeed anyway on
// a recursive lock).
template <class M> bool FreeForOthers(M &m) {
    bool taken = false;
    std::thread([&] {
        taken = m.try_lock();
        if (taken)
            m.unlock();
    }).join();
    return taken;
}
} // namespace

TEST(FaultGuard, AFaultInALibraryCallLeavesNoLockHeld) {
    Mutex plain;
    RecursiveMutex recursive;
    struct Case {
        const char *name;
        std::function<void()> body;
        std::function<bool()> free;
    };
    const Case cases[] = {
        {"memcpy under a mutex", [&] { CopyUnderLock(plain); },
         [&] { return FreeForOthers(plain); }},
        {"memcpy under a recursive mutex", [&] { CopyUnderLock(recursive); },
         [&] { return FreeForOthers(recursive); }},
        {"strlen under a recursive mutex taken twice", [&] { MeasureUnderLockTwice(recursive); },
         [&] { return FreeForOthers(recursive); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) {
            EXPECT_FALSE(RunGuarded(c.body));
            EXPECT_TRUE(c.free());
        }
    }
    // The thread's exception handling is intact afterwards.
    EXPECT_EQ(std::uncaught_exceptions(), 0);
    EXPECT_EQ(std::current_exception(), nullptr);
    int caught = 0;
    try {
        throw 7;
    } catch (int v) {
        caught = v;
    }
    EXPECT_EQ(caught, 7);
}

TEST(FaultGuard, LocksTakenOutsideTheGuardStayHeld) {
    Mutex outer, inner, nested;
    outer.lock();
    EXPECT_FALSE(RunGuarded([&] {
        std::lock_guard g(inner);
        EXPECT_FALSE(RunGuarded([&] { CopyUnderLock(nested); })); // lets go only of its own
        EXPECT_TRUE(FreeForOthers(nested));
        EXPECT_FALSE(FreeForOthers(inner)) << "still held by the outer guarded call";
        CopyFromWild(); // this frame has a cleanup, which lets go of `inner` once
    }));
    EXPECT_FALSE(FreeForOthers(outer)) << "the guard lets go only of what its call took";
    EXPECT_TRUE(FreeForOthers(inner));
    outer.unlock();
    EXPECT_TRUE(FreeForOthers(outer));
    // A lock that a completed call still holds is left to its holder.
    EXPECT_TRUE(RunGuarded([&] { inner.lock(); }));
    EXPECT_FALSE(FreeForOthers(inner));
    inner.unlock();
    EXPECT_TRUE(FreeForOthers(inner));
}

TEST(FaultGuard, WorksOnAnotherThreadToo) {
    bool guarded = true;
    std::thread t([&] { guarded = RunGuarded(DivideByZero); });
    t.join();
    EXPECT_FALSE(guarded);
}
