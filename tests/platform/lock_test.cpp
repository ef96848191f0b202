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

}  // namespace
}  // namespace kv
