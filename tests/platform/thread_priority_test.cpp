#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace kv {
namespace {

// Each case on a thread of its own, so the test runner keeps its priority.
TEST(ThreadPriority, LowersOnlyTheCallingThreadAndNeverRaisesIt) {
  struct Row {
    int startNice;  // the thread's nice value before the call
    int expected;
  };
  const int runner = ThisThreadNice();
  const int lower = std::min(19, kBackgroundNice + 5);
  const Row rows[] = {
      {runner, std::max(runner, kBackgroundNice)},
      {lower, lower},  // already below the background: stays there
  };
  for (const Row& row : rows) {
    int before = -100;
    int after = -100;
    int sibling = -100;
    bool lowered = false;
    bool batchBefore = true;
    bool batchAfter = false;
    std::thread worker([&] {
      const auto tid = static_cast<id_t>(syscall(SYS_gettid));
      if (row.startNice != runner) {
        ASSERT_EQ(setpriority(PRIO_PROCESS, tid, row.startNice), 0);
      }
      before = ThisThreadNice();
      batchBefore = ThisThreadIsBatch();
      lowered = LowerThisThreadToBackground();
      after = ThisThreadNice();
      batchAfter = ThisThreadIsBatch();
      // A thread starts at its creator's value: why an activity started by
      // the interface thread lowers itself.
      std::thread other([&] { sibling = ThisThreadNice(); });
      other.join();
    });
    worker.join();
    EXPECT_EQ(before, row.startNice);
    EXPECT_TRUE(lowered);
    EXPECT_EQ(after, row.expected) << "from " << row.startNice;
    EXPECT_FALSE(batchBefore);
    EXPECT_TRUE(batchAfter);
    EXPECT_EQ(sibling, after) << "a thread inherits its creator's value";
  }
  EXPECT_EQ(ThisThreadNice(), runner);
  EXPECT_FALSE(ThisThreadIsBatch());
}

}  // namespace
}  // namespace kv
