// BThread: the base of every activity (parse run, reference scan, string
// scan, finds).
//
// An activity does its whole work in Run. Run may be called directly, on the
// caller's thread, or the activity may be started on a thread of its own with
// Start; Join waits for that run to end. One activity object runs at most once at
// a time, but may be started again after a run has ended (a second parser, a
// new scan).
//
// Ownership and joining: the owner joins. Join waits until the run has
// ended; the next Start and, at the latest, ~BThread join too. Joining in
// ~BThread is only a last resort: by then the derived part of the object is
// already destroyed, so a Run still using it would read freed members.
// Therefore every class derived from BThread whose Run uses its own members
// calls Join() in its own destructor (and an owner that must stop an activity
// first sets the activity's stop flag, then joins). An activity is never
// destroyed by its own Run. Start and Join are the owner's: they are not
// called from two threads at once; Join called from inside Run returns at
// once instead of waiting for itself.
//
// The threads: creating a thread can take the system milliseconds, and the
// interface thread starts activities (a find). So a thread whose run has
// ended waits in a park for the next Start instead of ending, and a thread
// taken from the park first tops the park up to two spare threads, so that
// the making happens on an activity's thread and a start, cancel and start
// again finds a thread waiting. Start makes a thread itself only when the
// park is empty. Parked threads end when the program does; there are never
// more of them than activities that ran at once, plus two.
//
// An activity's thread runs at the background priority of
// platform/thread_priority.h, below the interface thread; Run called directly
// keeps the caller's.
//
// Run is expected to catch and report the failures of the code it calls. An
// exception that escapes Run anyway is kept (Failure) instead of ending the
// process.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace kv {

class BThread {
 public:
  BThread() = default;
  virtual ~BThread();
  BThread(const BThread&) = delete;
  BThread& operator=(const BThread&) = delete;

  // The work of the activity, from start to end, on the calling thread.
  virtual void Run() = 0;

  // Starts Run on a thread of its own (a parked one, or a new one). False
  // when a run started with Start has not ended yet, or when no thread is
  // parked and the system cannot create one; an earlier, ended run is joined
  // first.
  bool Start();

  // Waits until the run started by Start has ended; returns at once when
  // none was started or when called from inside Run.
  void Join();

  // How many threads wait in the park for a run.
  static int ParkedThreads();

  // True from Start until Run has returned on the activity's thread.
  bool Running() const { return running_.load(std::memory_order_acquire); }

  // True when called on the thread that runs this activity's Run after
  // Start.
  bool OnOwnThread() const {
    return own_id_.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

  // The exception that escaped the last Run on the activity's thread, if any.
  // Read it after Join.
  std::exception_ptr Failure() const { return failure_; }

 private:
  struct RunEnd;
  // Run on the activity's thread; signals end once nothing of *this is used
  // any more.
  void Body(const std::shared_ptr<RunEnd>& end);

  // The end of the current or last run started by Start, until joined.
  std::shared_ptr<RunEnd> end_;
  // Set by the activity's thread itself while it runs Run.
  std::atomic<std::thread::id> own_id_{};
  std::atomic<bool> running_{false};
  std::exception_ptr failure_;
};

}  // namespace kv
