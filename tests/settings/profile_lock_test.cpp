// Saving next to a ZELVON.INI.lock that another run left behind: a stale lock is taken over,
// one that cannot be taken leaves the value unsaved and says so, and no save waits for long.
#include "platform/os/profile_store.h"
#include "platform/os/thread.h"
#include "platform/testing/test_devices.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/child_program.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace settingstest;
using namespace std::chrono_literals;

// Saves to a profile whose lock is already in place and checks whether the value was written,
// whether a refusal is put down to the lock, and how long it took. Each case stores "old", plants
// a lock and calls SaveWithin, which writes "new" from a second thread; Stored then opens the file
// afresh to see which value it holds. Two child programs supply the owners named in the locks, one
// already ended and one still running.
constexpr const char *APP = "Zelvon";
constexpr const char *KEY = "UserProfileStruct";

// When finished is false the save gave no answer in time, and written and locked mean nothing.
struct Outcome {
    bool finished = false, written = false, locked = false;
    std::chrono::milliseconds took{0};
};

// Saves `value` from another thread and waits at most 20 s for it: a save that hangs is this
// test's failure, not the run's.
Outcome SaveWithin(ProfileFile *p, const std::string &value) {
    // Owned jointly by the caller and the detached thread: after a timeout the caller returns
    // while the thread may still write here, so the block cannot live on the caller's stack.
    struct Shared {
        EventSem done;
        bool written = false, locked = false;
    };
    auto shared = std::make_shared<Shared>();
    auto start = std::chrono::steady_clock::now();
    std::thread([shared, p, value] {
        bool locked = false;
        shared->written = ProfileWrite(p, APP, KEY, value.data(), uint32_t(value.size()), &locked);
        shared->locked = locked;
        // Posted last, since the caller reads both results as soon as the wait succeeds.
        shared->done.post();
    }).detach();
    Outcome o;
    o.finished = shared->done.wait(20000ms);
    o.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    o.written = shared->written;
    o.locked = shared->locked;
    return o;
}

std::string Stored(const std::string &path) {
    ProfileHandle p = ProfileOpen(path);
    std::string back(64, '\0');
    // Cut to the count read, so "old" comes back as 3 characters without the padding NULs and
    // compares equal.
    back.resize(ProfileRead(p.get(), APP, KEY, back.data(), uint32_t(back.size())));
    return back;
}

void WriteLock(const fs::path &lock, const std::string &content) {
    // The temporary stream closes at the end of the statement, so the lock is complete before the
    // save starts.
    std::ofstream(lock, std::ios::binary) << content;
}

} // namespace

TEST(ProfileLock, AStaleLockIsTakenOverAndALiveOneIsNotWaitedForLong) {
    TestChild ended;
    ASSERT_TRUE(ended.start({"true"}));
    const int deadPid = ended.pid();
    ended.wait();
    TestChild alive;
    ASSERT_TRUE(alive.start({"sleep", "60"}));
    // The live lock names "sleep" as its program, so the child must be running that program before
    // its id is used.
    ASSERT_TRUE(testkit::WaitForProgram(alive.pid(), "sleep"));

    enum class Lock { DeadOwner, Unreadable, UnreadableOld, LiveOwner, Directory };
    struct Case {
        const char *what;
        Lock lock;
        bool saved;
    };
    const Case cases[] = {
        {"left by a run that ended", Lock::DeadOwner, true},
        {"unreadable, an hour old", Lock::UnreadableOld, true},
        {"unreadable, just made", Lock::Unreadable, false},
        {"held by a running program", Lock::LiveOwner, false},
        {"a directory in its place", Lock::Directory, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.file("ZELVON.INI");
        ProfileHandle p = ProfileOpen(path);
        ASSERT_TRUE(p);
        // Written before the lock exists, so a refused save has an earlier value to leave in
        // place.
        ASSERT_TRUE(ProfileWrite(p.get(), APP, KEY, "old", 3));
        const fs::path lock = dir.path() / "ZELVON.INI.lock";
        // The lock file names its owner: process id, program name and host (empty: this one).
        switch (c.lock) {
        case Lock::DeadOwner: WriteLock(lock, std::to_string(deadPid) + "\nzelvon\n\n"); break;
        case Lock::Unreadable:
        case Lock::UnreadableOld: WriteLock(lock, "\x01\x02 not a lock\n"); break;
        case Lock::LiveOwner: WriteLock(lock, std::to_string(alive.pid()) + "\nsleep\n\n"); break;
        case Lock::Directory: fs::create_directory(lock); break;
        }
        // The two unreadable locks differ only in age, which decides between takeover and refusal.
        // The directory is aged too, so its refusal cannot come from being new.
        if (c.lock == Lock::UnreadableOld || c.lock == Lock::Directory)
            fs::last_write_time(lock, fs::file_time_type::clock::now() - 1h);

        Outcome o = SaveWithin(p.get(), "new");
        ASSERT_TRUE(o.finished) << "the save hung";
        // Tighter than the 20 s wait: a save taking 12 s finishes but still fails here.
        EXPECT_LT(o.took, 10000ms);
        EXPECT_EQ(o.written, c.saved);
        EXPECT_EQ(o.locked, !c.saved) << "a refused save says it was the lock";
        EXPECT_EQ(Stored(path), c.saved ? "new" : "old");
        if (c.saved) {
            EXPECT_FALSE(fs::exists(lock)) << "the stale lock was taken over and let go";
        }
    }
    alive.terminate();
}
