/*
 * Checks the activity base class BThread. Start runs an overridden Run on another thread and
 * refuses a second Start while a run is under way, while a Run called directly stays on the
 * caller's thread. An exception that escapes Run is kept for Failure and cleared by the next run,
 * and a subclass that joins in its destructor makes destruction wait for the run. Further tests
 * check that a started run gets a lower nice value and batch scheduling, that ended runs leave
 * their threads parked for later Starts (counted by ParkedThreads and compared with the kernel
 * thread ids in /proc/self/task), and that a forked child makes threads of its own. GatedActivity
 * holds each run inside Run behind a one-shot promise, so the test decides when a run ends.
 */
#include "foundation/thread.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/thread_priority.h"

namespace kv {
namespace {

// An activity that waits at a gate inside Run, so that the test decides when
// a run ends.
class GatedActivity : public BThread {
 public:
  // The gate is opened before joining, so a run still waiting at it cannot keep the destructor
  // waiting for ever.
  ~GatedActivity() override {
    Open();
    Join();
  }
  // Records the run count, the thread id and OnOwnThread, signals entered, then waits at the gate.
  // The exception is thrown only after the gate, so a test can observe an escaped failure.
  void Run() override {
    runs.fetch_add(1);
    ran_on = std::this_thread::get_id();
    on_own_thread = OnOwnThread();
    // A promise can be set only once, so a second run needs Rearm first.
    entered.set_value();
    gate_.wait();
    if (fail) throw std::runtime_error("escaped");
  }
  // opened_ guards against a second set_value on release_, which would throw.
  void Open() {
    if (!opened_) {
      opened_ = true;
      release_.set_value();
    }
  }
  // Replaces both promises and the gate. The tests call it only after Join, while no run is using
  // them.
  void Rearm() {
    entered = std::promise<void>();
    release_ = std::promise<void>();
    gate_ = release_.get_future().share();
    opened_ = false;
  }

  // Atomic because the run thread writes it; the other fields are read only after Join.
  std::atomic<int> runs{0};
  std::thread::id ran_on;
  bool on_own_thread = false;
  bool fail = false;
  std::promise<void> entered;

 private:
  std::promise<void> release_;
  // Initialised from release_, so release_ must stay declared above it.
  std::shared_future<void> gate_ = release_.get_future().share();
  bool opened_ = false;
};

TEST(BThreadTest, StartRunsOnOwnThreadAndRefusesASecondStartWhileRunning) {
  GatedActivity activity;
  auto entered = activity.entered.get_future();
  ASSERT_TRUE(activity.Start());
  entered.wait();
  EXPECT_TRUE(activity.Running());
  // A Start while a run is still under way returns false.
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
  // With the gate opened before Start, the run passes straight through and throws. Failure then
  // holds the exception as an exception_ptr.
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
  // Running stays false because Start was never called.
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
    // Slow's destructor calls Join, so leaving this scope waits out the 20 ms run.
    Slow slow(finished);
    ASSERT_TRUE(slow.Start());
  }
  EXPECT_TRUE(finished.load());
}

TEST(BThreadTest, AnActivityRunsBelowItsStarterAndADirectRunKeepsThePriority) {
  class NiceProbe : public BThread {
   public:
    ~NiceProbe() override { Join(); }
    void Run() override {
      nice = ThisThreadNice();
      batch = ThisThreadIsBatch();
    }
    int nice = -100;
    bool batch = false;
  };
  const int starter = ThisThreadNice();
  NiceProbe probe;
  ASSERT_TRUE(probe.Start());
  probe.Join();
  // The started thread runs at nice max(starter, kBackgroundNice), so a starter already nicer
  // keeps its own value. It is also put in batch scheduling, while a direct Run keeps the caller's
  // settings.
  EXPECT_EQ(probe.nice, std::max(starter, kBackgroundNice));
  EXPECT_TRUE(probe.batch);
  EXPECT_EQ(ThisThreadNice(), starter) << "the starter keeps its own priority";
  probe.Run();
  EXPECT_EQ(probe.nice, starter);
  EXPECT_FALSE(probe.batch);
}

// The threads of the process, by kernel thread id.
std::set<long> ProcessThreads() {
  // Each entry of /proc/self/task is named by a kernel thread id. The "." and ".." entries are
  // skipped, and the set is empty if the directory cannot be opened.
  std::set<long> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ids.insert(std::atol(entry->d_name));
    }
    closedir(dir);
  }
  return ids;
}

TEST(BThreadTest, AStartAfterARunHasEndedTakesAParkedThread) {
  class TidProbe : public BThread {
   public:
    ~TidProbe() override { Join(); }
    void Run() override { tid = static_cast<long>(syscall(SYS_gettid)); }
    long tid = 0;
  };
  // Several runs at once, so that the park holds more than one thread after.
  std::vector<std::unique_ptr<GatedActivity>> batch;
  for (int i = 0; i < 4; ++i) {
    batch.push_back(std::make_unique<GatedActivity>());
    ASSERT_TRUE(batch.back()->Start());
  }
  for (auto& activity : batch) activity->Open();
  for (auto& activity : batch) activity->Join();
  // A thread parks right after its run has ended, not before Join returns.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits up to five seconds for the four threads to park.
  while (BThread::ParkedThreads() < 4 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(BThread::ParkedThreads(), 4);
  const std::set<long> before = ProcessThreads();
  for (int i = 0; i < 3; ++i) {
    TidProbe probe;
    ASSERT_TRUE(probe.Start());
    probe.Join();
    // The run's thread must already have existed before the Start, which shows a parked thread was
    // reused rather than a new one made.
    EXPECT_EQ(before.count(probe.tid), 1u) << "run " << i << " on a thread made for it";
    EXPECT_NE(probe.tid, static_cast<long>(syscall(SYS_gettid)));
  }
}

// Starting a find, cancelling it and starting it again takes two threads at
// once: both must be waiting in the park, not made by the starting thread.
TEST(BThreadTest, TwoStartsInARowBothTakeParkedThreads) {
  class GatedTid : public GatedActivity {
   public:
    void Run() override {
      tid = static_cast<long>(syscall(SYS_gettid));
      GatedActivity::Run();
    }
    // Atomic because the test polls it while the run waits at the gate.
    std::atomic<long> tid{0};
  };
  const auto waitForParked = [](int count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (BThread::ParkedThreads() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return BThread::ParkedThreads() >= count;
  };
  {
    GatedActivity warm;
    ASSERT_TRUE(warm.Start());
    warm.Open();
    warm.Join();
  }
  // One warm run is expected to leave two threads parked, the number the two back-to-back Starts
  // below need.
  ASSERT_TRUE(waitForParked(2));
  for (int round = 0; round < 3; ++round) {
    GatedActivity running;
    ASSERT_TRUE(running.Start());
    // The thread taken tops the park up again while its run goes on.
    ASSERT_TRUE(waitForParked(2)) << "round " << round;
    const std::set<long> before = ProcessThreads();
    GatedTid first;
    GatedTid second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    while (first.tid == 0 || second.tid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(before.count(first.tid), 1u) << "round " << round;
    EXPECT_EQ(before.count(second.tid), 1u) << "round " << round;
    // All three runs are released and joined before their objects leave the scope.
    for (GatedActivity* activity : {static_cast<GatedActivity*>(&first), static_cast<GatedActivity*>(&second), &running}) {
      activity->Open();
      activity->Join();
    }
  }
}

// A forked child has none of its parent's parked threads: a Start there must
// make a thread, not hand its run to one that does not exist.
TEST(BThreadTest, AForkedChildRunsItsActivitiesOnThreadsOfItsOwn) {
  class Flag : public BThread {
   public:
    ~Flag() override { Join(); }
    void Run() override { ran = true; }
    bool ran = false;
  };
  {
    Flag warm;
    ASSERT_TRUE(warm.Start());
    warm.Join();
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (BThread::ParkedThreads() < 1 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(BThread::ParkedThreads(), 1);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);  // a run handed to a phantom thread would wait for ever
    Flag flag;
    const bool started = flag.Start();
    flag.Join();
    // _exit ends the child without running the parent's copied exit handlers or its test
    // framework's teardown.
    _exit(started && flag.ran ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // If the alarm fires, SIGALRM kills the child and WIFEXITED is false.
  ASSERT_TRUE(WIFEXITED(status)) << "the child's run never ended";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kv
