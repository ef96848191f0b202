#include "foundation/thread.h"

#include <system_error>

#include "platform/lock.h"
#include "platform/signal_stack.h"

namespace kv {

BThread::~BThread() { Join(); }

bool BThread::Start() {
  if (Running()) return false;
  Join();
  failure_ = nullptr;
  own_id_.store(std::thread::id(), std::memory_order_release);
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread(&BThread::Body, this);
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void BThread::Join() {
  if (thread_.joinable() && !OnOwnThread()) thread_.join();
}

void BThread::Body() {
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
  running_.store(false, std::memory_order_release);
}

}  // namespace kv
