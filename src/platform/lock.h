// Re-entrant locks with scoped guards: what the document and the application
// use wherever a critical section guards shared data.
//
// A ReentrantLock may be entered again by the thread that holds it; it is
// free again after as many Leave calls as Enter calls (and successful
// TryEnter calls). Leaving a lock the thread does not hold is undefined, as
// for the mutex beneath. LockGuard enters in its constructor and leaves in its
// destructor; it is neither copied nor moved, so a lock can never be left
// twice by one guard.
//
// Entering a lock the thread already holds touches no shared memory: the
// listing holds the markup lock for a whole page and every byte read inside
// enters it again, so that path must cost no more than a compare. The owner
// is kept in an atomic read with relaxed order: only the owning thread ever
// finds its own id there (it wrote it itself, and clears it before it lets the
// mutex go), any other thread sees some other value and takes the mutex.
//
// The mutex beneath is not fair: a worker that lets a lock go between two
// units of long work usually takes it again before a woken waiter runs, and
// the interface thread could wait for the whole work. A thread that sets
// lockDefersToWaiters (the activities do) therefore, when it lets go of the
// last lock it holds while another thread waits for that lock, gives the
// waiter up to kDeferLimit to take it before it goes on. Waiters are counted
// only on the slow path (the mutex was taken), so an uncontended Enter costs
// what it did.
//
// With KORVANE_LOCK_STATS defined for the whole build (the latency benchmark's
// configuration, never a normal build) every lock keeps the longest time one
// thread held it, from the first Enter to the last Leave; a thread that sets
// lockStatsSkip (the simulated interface thread) is not counted. A hold of
// more than lockStatsReportNs (0: none) prints its length and the stack where
// it ends to stderr, which names the work that held the lock. Without the
// macro none of it exists.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#ifdef KORVANE_LOCK_STATS
#include <execinfo.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#endif

namespace kv {

// Set by activity threads: see the class comment of ReentrantLock.
inline thread_local bool lockDefersToWaiters = false;
// How many ReentrantLocks this thread holds (each counted once).
inline thread_local int locksHeld = 0;

#ifdef KORVANE_LOCK_STATS
inline thread_local bool lockStatsSkip = false;
inline std::atomic<std::int64_t> lockStatsReportNs{0};
#endif

class ReentrantLock {
 public:
  ReentrantLock() = default;
  ReentrantLock(const ReentrantLock&) = delete;
  ReentrantLock& operator=(const ReentrantLock&) = delete;

  static constexpr std::chrono::microseconds kDeferLimit{2000};

  void Enter() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return;
    }
    if (!mutex_.try_lock()) {
      waiters_.fetch_add(1, std::memory_order_relaxed);
      mutex_.lock();
      waiters_.fetch_sub(1, std::memory_order_relaxed);
    }
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    ++locksHeld;
    StartHold();
  }
  void Leave() {
    if (--depth_ != 0) return;
    EndHold();
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
    --locksHeld;
    if (lockDefersToWaiters && locksHeld == 0 && waiters_.load(std::memory_order_relaxed) > 0) DeferToWaiters();
  }
  // True when the lock was free or already held by this thread; it must then
  // be left like an Enter.
  bool TryEnter() {
    const std::thread::id self = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++depth_;
      return true;
    }
    if (!mutex_.try_lock()) return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    ++locksHeld;
    StartHold();
    return true;
  }

  // Standard names, so std::scoped_lock and std::unique_lock work too.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

#ifdef KORVANE_LOCK_STATS
  std::int64_t LongestHoldNs() const { return longestHoldNs_.load(std::memory_order_relaxed); }
  void ResetStats() { longestHoldNs_.store(0, std::memory_order_relaxed); }
#endif

 private:
#ifdef KORVANE_LOCK_STATS
  void StartHold() { since_ = std::chrono::steady_clock::now(); }
  void EndHold() {
    if (lockStatsSkip) return;
    const std::int64_t held = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now() - since_).count();
    std::int64_t longest = longestHoldNs_.load(std::memory_order_relaxed);
    while (held > longest && !longestHoldNs_.compare_exchange_weak(longest, held, std::memory_order_relaxed)) {
    }
    const std::int64_t report = lockStatsReportNs.load(std::memory_order_relaxed);
    if (report > 0 && held > report) {
      void* frames[24];
      const int count = backtrace(frames, 24);
      std::fprintf(stderr, "lock %p held %.3f ms, released at:\n", static_cast<void*>(this), held / 1e6);
      backtrace_symbols_fd(frames, count, 2);
    }
  }
  std::chrono::steady_clock::time_point since_;
  std::atomic<std::int64_t> longestHoldNs_{0};
#else
  void StartHold() {}
  void EndHold() {}
#endif

  // Lets a waiting thread take the lock: returns once the count of waiters
  // fell (one of them has it) or after kDeferLimit.
  void DeferToWaiters() const {
    const int waiting = waiters_.load(std::memory_order_relaxed);
    const auto until = std::chrono::steady_clock::now() + kDeferLimit;
    while (waiters_.load(std::memory_order_relaxed) >= waiting && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
  }

  std::mutex mutex_;
  std::atomic<int> waiters_{0};
  std::atomic<std::thread::id> owner_{};
  // Written only by the owner while it holds mutex_.
  int depth_ = 0;
};

class [[nodiscard]] LockGuard {
 public:
  explicit LockGuard(ReentrantLock& lock) : lock_(lock) { lock_.Enter(); }
  ~LockGuard() { lock_.Leave(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  ReentrantLock& lock_;
};

}  // namespace kv
