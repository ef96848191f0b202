// Re-entrant locks with scoped guards: what the document and the application
// use wherever a critical section guards shared data.
//
// A ReentrantLock may be entered again by the thread that holds it; it is
// free again after as many Leave calls as Enter calls (and successful
// TryEnter calls). Leaving a lock the thread does not hold is undefined, as
// for the mutex beneath. LockGuard enters in its constructor and leaves in its
// destructor; it is neither copied nor moved, so a lock can never be left
// twice by one guard.
#pragma once

#include <mutex>

namespace kv {

class ReentrantLock {
 public:
  ReentrantLock() = default;
  ReentrantLock(const ReentrantLock&) = delete;
  ReentrantLock& operator=(const ReentrantLock&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  // True when the lock was free or already held by this thread; it must then
  // be left like an Enter.
  bool TryEnter() { return mutex_.try_lock(); }

  // Standard names, so std::scoped_lock and std::unique_lock work too.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::recursive_mutex mutex_;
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
