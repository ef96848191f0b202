// The plain message queue: routes, order, and delivery across threads.
#include "document/message_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "document/messages.h"

namespace kv {
namespace {

// Each receiver appends its own tag and the message's wParam to seen, so a test can compare the
// exact order in which the window, the two descendants in the order added, and the listing were
// reached.
class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    queue.SetWindow([this](const Message& m) { seen.push_back("window " + std::to_string(m.wParam)); });
    queue.AddDescendant([this](const Message& m) { seen.push_back("pane " + std::to_string(m.wParam)); });
    queue.AddDescendant([this](const Message& m) { seen.push_back("child " + std::to_string(m.wParam)); });
    queue.SetListing([this](const Message& m) { seen.push_back("listing " + std::to_string(m.wParam)); });
  }
  MessageQueue queue;
  std::vector<std::string> seen;
};

// Sent from the interface thread, each message runs before Send returns: kWindowFirst reaches the
// window then the descendants, kDescendantsFirst the reverse, and kWindow and kListing only their
// one receiver.
TEST_F(QueueTest, RoutesReachTheirWindowsInOrder) {
  queue.Send(Message{kMsgFind, 1, 0}, Route::kWindowFirst);
  queue.Send(Message{kMsgFind, 2, 0}, Route::kDescendantsFirst);
  queue.Send(Message{kMsgFind, 3, 0}, Route::kWindow);
  queue.Send(Message{kMsgFind, 4, 0}, Route::kListing);
  EXPECT_EQ(seen, (std::vector<std::string>{"window 1", "pane 1", "child 1", "pane 2", "child 2", "window 2",
                                            "window 3", "listing 4"}));
}

// Post only queues; Pump delivers what waits and returns the count, zero once the queue is empty.
TEST_F(QueueTest, PostedMessagesWaitForThePump) {
  queue.Post(Message{kMsgFind, 1, 0}, Route::kWindow);
  queue.Deliver(Message{kMsgFind, 2, 0}, Route::kListing);  // on the interface thread: at once
  EXPECT_EQ(seen, (std::vector<std::string>{"listing 2"}));
  EXPECT_EQ(queue.Pending(), 1u);
  EXPECT_EQ(queue.Pump(), 1);
  EXPECT_EQ(seen.back(), "window 1");
  EXPECT_EQ(queue.Pump(), 0);
}

// From a worker, Send and Deliver both queue instead of running receivers, and Pump there delivers
// nothing; WaitForMessage with no wait then sees the queue, and the interface thread's Pump runs
// both in posting order.
TEST_F(QueueTest, OtherThreadsNeverRunReceivers) {
  std::thread worker([this] {
    EXPECT_FALSE(queue.OnInterfaceThread());
    queue.Send(Message{kMsgFind, 1, 0}, Route::kWindow);     // becomes a post
    queue.Deliver(Message{kMsgFind, 2, 0}, Route::kWindow);  // a post
    EXPECT_EQ(queue.Pump(), 0);                              // not the interface thread
  });
  worker.join();
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(queue.WaitForMessage(std::chrono::milliseconds(0)));
  EXPECT_EQ(queue.Pump(), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"window 1", "window 2"}));
}

TEST_F(QueueTest, PostsFromOneThreadKeepTheirOrder) {
  std::vector<std::uint64_t> order;
  queue.SetWindow([&](const Message& m) { order.push_back(m.wParam); });
  std::thread a([this] {
    for (std::uint64_t i = 0; i < 1000; ++i) queue.Post(Message{kMsgFind, i, 1}, Route::kWindow);
  });
  std::thread b([this] {
    for (std::uint64_t i = 0; i < 1000; ++i) queue.Post(Message{kMsgFind, 1000 + i, 2}, Route::kWindow);
  });
  a.join();
  b.join();
  EXPECT_EQ(queue.Pump(), 2000);
  // lastB starts at 999 so the first value from b, 1000, passes the strict check; values from the
  // two threads may interleave, but each thread's own values must rise.
  std::uint64_t lastA = 0, lastB = 999;
  for (std::uint64_t value : order) {
    if (value < 1000) {
      EXPECT_GE(value, lastA);
      lastA = value;
    } else {
      EXPECT_GT(value, lastB);
      lastB = value;
    }
  }
}

// A message posted by a receiver during Pump is delivered by that same call and counted in its
// result.
TEST_F(QueueTest, AReceiverMayPostAndTheSamePumpDeliversIt) {
  queue.SetWindow([this](const Message& m) {
    seen.push_back("window " + std::to_string(m.wParam));
    if (m.wParam == 1) queue.Post(Message{kMsgFind, 2, 0}, Route::kWindow);
  });
  queue.Post(Message{kMsgFind, 1, 0}, Route::kWindow);
  EXPECT_EQ(queue.Pump(), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"window 1", "window 2"}));
}

}  // namespace
}  // namespace kv
