// BThread: the base of every activity (parse run, reference scan, string
// scan, finds).
//
// An activity does its whole work in Run. Run may be called directly, on the
// caller's thread, or the activity may be started on a thread of its own with
// Start; Join waits for that thread. One activity object runs at most once at
// a time, but may be started again after a run has ended (a second parser, a
// new scan).
//
// Ownership and joining: the owner joins. The thread is joined by Join, by the
// next Start, or at the latest by ~BThread. Joining in ~BThread is only a last
// resort: by then the derived part of the object is already destroyed, so a
// Run still using it would read freed members. Therefore every class derived
// from BThread whose Run uses its own members calls Join() in its own
// destructor (and an owner that must stop an activity first sets the
// activity's stop flag, then joins). Threads are never detached, and an
// activity is never destroyed by its own Run. Start and Join are the owner's:
// they are not called from two threads at once; Join called from inside Run
// returns at once instead of waiting for itself.
//
// Run is expected to catch and report the failures of the code it calls. An
// exception that escapes Run anyway is kept (Failure) instead of ending the
// process.
#pragma once

#include <atomic>
#include <exception>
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

  // Starts Run on a new thread. False when a run started with Start has not
  // ended yet, or when the system cannot create a thread; a thread of an
  // earlier, ended run is joined first.
  bool Start();

  // Waits until the thread started by Start has ended; returns at once when
  // none was started or when called from inside Run.
  void Join();

  // True from Start until Run has returned on the activity's thread.
  bool Running() const { return running_.load(std::memory_order_acquire); }

  // True when called on the thread that Start created for this activity.
  bool OnOwnThread() const {
    return own_id_.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

  // The exception that escaped the last Run on the activity's thread, if any.
  // Read it after Join.
  std::exception_ptr Failure() const { return failure_; }

 private:
  void Body();

  std::thread thread_;
  // Set by the new thread itself: thread_ may not be assigned yet when Run
  // starts.
  std::atomic<std::thread::id> own_id_{};
  std::atomic<bool> running_{false};
  std::exception_ptr failure_;
};

}  // namespace kv
