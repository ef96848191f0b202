#include "foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace kv {
namespace {

// An activity that waits at a gate inside Run, so that the test decides when
// a run ends.
class GatedActivity : public BThread {
 public:
  ~GatedActivity() override {
    Open();
    Join();
  }
  void Run() override {
    runs.fetch_add(1);
    ran_on = std::this_thread::get_id();
    on_own_thread = OnOwnThread();
    entered.set_value();
    gate_.wait();
    if (fail) throw std::runtime_error("escaped");
  }
  void Open() {
    if (!opened_) {
      opened_ = true;
      release_.set_value();
    }
  }
  void Rearm() {
    entered = std::promise<void>();
    release_ = std::promise<void>();
    gate_ = release_.get_future().share();
    opened_ = false;
  }

  std::atomic<int> runs{0};
  std::thread::id ran_on;
  bool on_own_thread = false;
  bool fail = false;
  std::promise<void> entered;

 private:
  std::promise<void> release_;
  std::shared_future<void> gate_ = release_.get_future().share();
  bool opened_ = false;
};

TEST(BThreadTest, StartRunsOnOwnThreadAndRefusesASecondStartWhileRunning) {
  GatedActivity activity;
  auto entered = activity.entered.get_future();
  ASSERT_TRUE(activity.Start());
  entered.wait();
  EXPECT_TRUE(activity.Running());
  EXPECT_FALSE(activity.Start()) << "one run at a time";
  EXPECT_FALSE(activity.OnOwnThread());
  activity.Open();
  activity.Join();
  EXPECT_FALSE(activity.Running());
  EXPECT_EQ(activity.runs.load(), 1);
  EXPECT_NE(activity.ran_on, std::this_thread::get_id());
  EXPECT_TRUE(activity.on_own_thread);
  EXPECT_EQ(activity.Failure(), nullptr);
}

TEST(BThreadTest, EndedActivityStartsAgainAndEscapedExceptionIsKept) {
  GatedActivity activity;
  activity.fail = true;
  activity.Open();
  ASSERT_TRUE(activity.Start());
  activity.Join();
  ASSERT_NE(activity.Failure(), nullptr);
  EXPECT_THROW(std::rethrow_exception(activity.Failure()), std::runtime_error);

  activity.Rearm();
  activity.fail = false;
  activity.Open();
  ASSERT_TRUE(activity.Start()) << "a run that has ended does not block the next";
  activity.Join();
  EXPECT_EQ(activity.runs.load(), 2);
  EXPECT_EQ(activity.Failure(), nullptr) << "a new run clears the old failure";
}

TEST(BThreadTest, RunCalledDirectlyStaysOnCallersThread) {
  GatedActivity activity;
  activity.Open();
  activity.Run();
  EXPECT_EQ(activity.ran_on, std::this_thread::get_id());
  EXPECT_FALSE(activity.on_own_thread);
  EXPECT_FALSE(activity.Running());
  activity.Join();  // nothing was started: returns at once
}

TEST(BThreadTest, DestroyingARunningActivityWaitsForItsRun) {
  std::atomic<bool> finished{false};
  class Slow : public BThread {
   public:
    explicit Slow(std::atomic<bool>& done) : done_(done) {}
    ~Slow() override { Join(); }
    void Run() override {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done_.store(true);
    }

   private:
    std::atomic<bool>& done_;
  };
  {
    Slow slow(finished);
    ASSERT_TRUE(slow.Start());
  }
  EXPECT_TRUE(finished.load());
}

}  // namespace
}  // namespace kv
