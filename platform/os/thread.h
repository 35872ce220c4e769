// Threads with a chosen stack size, event semaphores and the recursive mutex.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

// A joinable thread whose stack size the caller chooses. Joined (or detached) on destruction.
class Thread {
  public:
    Thread();
    Thread(size_t stackBytes, std::function<void()> body);
    Thread(Thread &&) noexcept;
    Thread &operator=(Thread &&) noexcept;
    ~Thread();
    bool running() const; // started and not yet finished
    bool valid() const { return impl_ != nullptr; }
    // Waits at most `limit`; true when the thread has ended.
    bool join(std::chrono::milliseconds limit);
    void join();
    void detach();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// Lowers the calling thread's scheduling priority by `steps` (nice +steps).
void LowerThreadPriority(int steps);
void SleepMs(unsigned ms);

// An event semaphore: posted stays posted until reset; waiters wake on post.
class EventSem {
  public:
    void post();
    void reset();
    bool wait(std::chrono::milliseconds limit); // true when posted
    void wait();
    bool posted() const;

  private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool posted_ = false;
};

// Locks that a fault guard (platform/os/fault_guard.h) lets go of when it abandons the guarded
// call that took them: the unwinding from a fault inside a C library function skips the
// cleanups of the frames that called it, so a scoped lock there would stay held.
class Mutex {
  public:
    void lock();
    bool try_lock();
    // Waits at most `limit`; true when taken.
    bool try_lock_for(std::chrono::milliseconds limit);
    // Never throws: a scoped lock's release then needs no cleanup of its own, so the frame
    // that holds it stays one the unwinding passes through rather than a fatal one.
    void unlock() noexcept;

  private:
    std::mutex m_;
};

// The same for a lock that its holder may take again (the capture queue's).
class RecursiveMutex {
  public:
    void lock();
    bool try_lock();
    void unlock() noexcept;

  private:
    std::recursive_mutex m_;
};
