#include "document/document_reaper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/thread_priority.h"

namespace kv {
namespace {

// Freeing a closed document can take long (its activities end first, then
// gigabytes of markup go): it must not compete with the interface thread at
// the interface thread's priority.
TEST(DocumentReaper, FreesADocumentOnABackgroundThread) {
  std::atomic<int> nice{-100};
  std::atomic<bool> batch{false};
  std::thread::id ranOn;
  ReleaseLater([&] {
    nice = ThisThreadNice();
    batch = ThisThreadIsBatch();
    ranOn = std::this_thread::get_id();
  });
  WaitForReleased();
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_GE(nice.load(), kBackgroundNice);
  EXPECT_TRUE(batch.load());
}

}  // namespace
}  // namespace kv
