#include "platform/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kv {
namespace {

bool TryFromOtherThread(ReentrantLock& lock) {
  bool entered = false;
  std::thread other([&] {
    entered = lock.TryEnter();
    if (entered) lock.Leave();
  });
  other.join();
  return entered;
}

TEST(ReentrantLock, SameThreadReentersAndOtherThreadWaitsUntilFullyLeft) {
  ReentrantLock lock;
  lock.Enter();
  EXPECT_TRUE(lock.TryEnter());
  {
    LockGuard guard(lock);
    EXPECT_FALSE(TryFromOtherThread(lock));
  }
  lock.Leave();
  EXPECT_FALSE(TryFromOtherThread(lock)) << "one Enter still outstanding";
  lock.Leave();
  EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(ReentrantLock, GuardsKeepCounterConsistentAcrossThreads) {
  ReentrantLock lock;
  long counter = 0;  // deliberately not atomic: the lock must protect it
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        LockGuard outer(lock);
        LockGuard inner(lock);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 4 * 20000);
}

// Activity threads let a waiting thread have the lock between their units:
// the count stays exact, nothing hangs (how often the other thread gets in is
// the scheduler's business and not asserted), and the held-lock count of every
// thread returns to 0 through nested, re-entered and tried locks (a count left
// above 0 would stop a thread from ever deferring again).
TEST(ReentrantLock, DeferringWorkersKeepCountsExactAndNeverHang) {
  ReentrantLock lock;
  ReentrantLock other;
  long counter = 0;
  std::atomic<int> mainEntries{0};
  std::atomic<bool> workersDone{false};
  std::vector<std::thread> workers;
  std::atomic<int> heldAtEnd{0};
  for (int t = 0; t < 2; ++t) {
    workers.emplace_back([&] {
      lockDefersToWaiters = true;
      for (int i = 0; i < 3000; ++i) {
        LockGuard outer(lock);
        LockGuard inner(other);
        LockGuard again(lock);
        ++counter;
      }
      if (other.TryEnter()) other.Leave();
      heldAtEnd += locksHeld;
    });
  }
  std::thread waiter([&] {
    while (!workersDone.load()) {
      LockGuard guard(lock);
      ++counter;
      ++mainEntries;
    }
    heldAtEnd += locksHeld;
  });
  for (auto& worker : workers) worker.join();
  workersDone = true;
  waiter.join();
  EXPECT_EQ(counter, 2 * 3000 + mainEntries.load());
  EXPECT_EQ(heldAtEnd.load(), 0);
  EXPECT_EQ(locksHeld, 0);
}

}  // namespace
}  // namespace kv
