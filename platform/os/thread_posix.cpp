// Threads with a chosen stack size, priority lowering, event semaphores.
#include "platform/os/thread.h"

#include "platform/os/fault_guard.h"

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The sizes the system asks for were chosen for a leaner platform; the C++ runtime, Qt's
// cross-thread calls, the REXX interpreter and the sanitizers need more, so they are a floor
// raised to this minimum.
static constexpr size_t kMinimumStack = 1u << 20;

// Of a thread given up on (detached) while it runs, whichever of it and its giver comes last
// frees the Impl.
enum ThreadState : int { THREAD_RUNNING, THREAD_DETACHED, THREAD_DONE };

struct Thread::Impl {
    pthread_t tid{};
    std::function<void()> body;
    EventSem finished;
    bool joined = false;
    std::atomic<int> state{THREAD_RUNNING};
};

static void *ThreadStart(void *arg) {
    auto *impl = static_cast<Thread::Impl *>(arg);
    impl->body();
    impl->finished.post();
    if (impl->state.exchange(THREAD_DONE) == THREAD_DETACHED)
        delete impl;
    return nullptr;
}

Thread::Thread(size_t stackBytes, std::function<void()> body) : impl_(std::make_unique<Impl>()) {
    impl_->body = std::move(body);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    size_t size = std::max(stackBytes, kMinimumStack);
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);
    if (pthread_create(&impl_->tid, &attr, ThreadStart, impl_.get()) != 0)
        impl_.reset();
    pthread_attr_destroy(&attr);
}

Thread::Thread() = default;
Thread::Thread(Thread &&) noexcept = default;
Thread &Thread::operator=(Thread &&other) noexcept {
    if (this != &other) {
        detach();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

Thread::~Thread() {
    detach();
}

bool Thread::running() const {
    return impl_ && !impl_->finished.posted();
}

bool Thread::join(std::chrono::milliseconds limit) {
    if (!impl_)
        return true;
    if (!impl_->finished.wait(limit))
        return false;
    join();
    return true;
}

void Thread::join() {
    if (!impl_ || impl_->joined)
        return;
    pthread_join(impl_->tid, nullptr);
    impl_->joined = true;
    impl_.reset();
}

void Thread::detach() {
    if (!impl_)
        return;
    if (!impl_->joined) {
        if (impl_->finished.posted()) {
            join();
            return;
        }
        pthread_detach(impl_->tid);
        // The running thread still uses its Impl; it frees it when it ends, unless it has
        // just ended.
        Impl *impl = impl_.release();
        if (impl->state.exchange(THREAD_DETACHED) == THREAD_DONE)
            delete impl;
        return;
    }
    impl_.reset();
}

void LowerThreadPriority(int steps) {
    pid_t tid = pid_t(syscall(SYS_gettid));
    errno = 0;
    int cur = getpriority(PRIO_PROCESS, id_t(tid));
    if (errno == 0)
        setpriority(PRIO_PROCESS, id_t(tid), std::min(19, cur + steps));
}

void SleepMs(unsigned ms) {
    usleep(useconds_t(ms) * 1000);
}

void EventSem::post() {
    std::lock_guard lock(m_);
    posted_ = true;
    cv_.notify_all();
}

void EventSem::reset() {
    std::lock_guard lock(m_);
    posted_ = false;
}

bool EventSem::wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, limit, [this] { return posted_; });
}

void EventSem::wait() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return posted_; });
}

bool EventSem::posted() const {
    std::lock_guard lock(m_);
    return posted_;
}

// The guard's records name the lock; its release goes through the lock's own unlock.
template <class M> static void release(void *m) noexcept {
    static_cast<M *>(m)->unlock();
}

void Mutex::lock() {
    m_.lock();
    GuardNoteLocked(this, release<Mutex>);
}

bool Mutex::try_lock() {
    if (!m_.try_lock())
        return false;
    GuardNoteLocked(this, release<Mutex>);
    return true;
}

// Tried in short steps rather than with a timed lock: the timed wait of the C library is one
// ThreadSanitizer does not see, and it would then count the unlock as one without a lock. Only
// a lock that is held for long waits here, so the steps cost nothing that matters.
bool Mutex::try_lock_for(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!m_.try_lock()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    GuardNoteLocked(this, release<Mutex>);
    return true;
}

void Mutex::unlock() noexcept {
    GuardNoteUnlocked(this);
    m_.unlock();
}

void RecursiveMutex::lock() {
    m_.lock();
    GuardNoteLocked(this, release<RecursiveMutex>);
}

bool RecursiveMutex::try_lock() {
    if (!m_.try_lock())
        return false;
    GuardNoteLocked(this, release<RecursiveMutex>);
    return true;
}

void RecursiveMutex::unlock() noexcept {
    GuardNoteUnlocked(this);
    m_.unlock();
}
