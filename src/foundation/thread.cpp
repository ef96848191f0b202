#include "foundation/thread.h"

#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/lock.h"
#include "platform/signal_stack.h"
#include "platform/thread_priority.h"

namespace kv {

// The end of one run: set by the activity's thread, waited for by Join. Shared
// so that the thread may signal it after the activity is gone.
struct BThread::RunEnd {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;

  void Signal() {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    ended.wait(lock, [this] { return done; });
  }
};

namespace {

// The park of activity threads (see thread.h); a parked thread holds no lock
// while it waits. The park is never destroyed: the program's end must not
// wait for a run that is still going (a parser that never looks at its abort
// flag), so its threads end with the process, as threads of unjoined
// activities always did.
class ThreadPark {
 public:
  static ThreadPark& Instance() {
    static ThreadPark* const park = [] {
      auto* made = new ThreadPark;
      // A forked child has none of the parked threads: its park starts
      // empty (the lock is held across the fork so no list is half-changed).
      pthread_atfork([] { Instance().mutex_.lock(); }, [] { Instance().mutex_.unlock(); },
                     [] {
                       ThreadPark& park = Instance();
                       park.parked_.clear();
                       park.making_ = 0;
                       park.mutex_.unlock();
                     });
      return made;
    }();
    return *park;
  }

  // Runs work on a parked thread, or on a new one; false when none is parked
  // and none could be made.
  bool Run(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!parked_.empty()) {
        Worker* worker = parked_.back();
        parked_.pop_back();
        worker->work = std::move(work);
        worker->wake.notify_one();
        return true;
      }
    }
    return Make(std::move(work));
  }

  int Parked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(parked_.size());
  }

 private:
  struct Worker {
    std::condition_variable wake;
    std::function<void()> work;
  };

  bool Make(std::function<void()> first) {
    try {
      std::thread([this, first = std::move(first)]() mutable { Loop(std::move(first)); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // A thread taken from the park tops it up to kSpares for the next Starts:
  // a find started, cancelled and started again takes two threads before a
  // background thread has had the processor to make another, and a Start
  // that finds the park empty makes its thread on the interface thread,
  // where the system's thread creation can wait milliseconds behind the
  // workers' page faults.
  static constexpr int kSpares = 2;
  void MakeSpares() {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (static_cast<int>(parked_.size()) + making_ >= kSpares) return;
        ++making_;
      }
      // The new thread counts itself out of making_ when it parks.
      if (!Make(nullptr)) {
        std::lock_guard<std::mutex> lock(mutex_);
        --making_;
        return;
      }
    }
  }

  void Loop(std::function<void()> work) {
    // Before anything else: a thread made by the interface thread gives it
    // its core back.
    LowerThisThreadToBackground();
    Worker self;
    bool spare = !work;
    for (;;) {
      if (work) {
        MakeSpares();
        work();
        work = nullptr;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      parked_.push_back(&self);
      if (spare) {
        --making_;
        spare = false;
      }
      self.wake.wait(lock, [&] { return self.work != nullptr; });
      work = std::move(self.work);
      self.work = nullptr;
    }
  }

  std::mutex mutex_;
  std::vector<Worker*> parked_;
  // Threads being made for the park that have not parked yet.
  int making_ = 0;
};

}  // namespace

BThread::~BThread() { Join(); }

bool BThread::Start() {
  if (Running()) return false;
  Join();
  failure_ = nullptr;
  own_id_.store(std::thread::id(), std::memory_order_release);
  running_.store(true, std::memory_order_release);
  // Set before the run can begin: Run may call Join.
  end_ = std::make_shared<RunEnd>();
  if (!ThreadPark::Instance().Run([this, end = end_] { Body(end); })) {
    end_.reset();
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void BThread::Join() {
  if (end_ == nullptr || OnOwnThread()) return;
  end_->Wait();
  end_.reset();
}

int BThread::ParkedThreads() { return ThreadPark::Instance().Parked(); }

void BThread::Body(const std::shared_ptr<RunEnd>& end) {
  own_id_.store(std::this_thread::get_id(), std::memory_order_release);
  // Between its units of work an activity lets a waiting interface thread
  // have a lock first.
  lockDefersToWaiters = true;
  // A stack overflow inside an activity must still reach the fault handlers,
  // which run on the alternate stack.
  EnsureAltSignalStack();
  try {
    Run();
  } catch (...) {
    failure_ = std::current_exception();
  }
  own_id_.store(std::thread::id(), std::memory_order_release);
  running_.store(false, std::memory_order_release);
  // The last use of *this: Join may return and the owner free the activity.
  end->Signal();
}

}  // namespace kv
