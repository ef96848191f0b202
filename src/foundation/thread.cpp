#include "foundation/thread.h"

#include <system_error>

namespace kv {

BThread::~BThread() {
  // An activity destroyed by its own Run cannot wait for itself.
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  Join();
}

bool BThread::Start() {
  if (Running()) return false;
  Join();
  failure_ = nullptr;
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
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void BThread::Body() {
  try {
    Run();
  } catch (...) {
    failure_ = std::current_exception();
  }
  running_.store(false, std::memory_order_release);
}

}  // namespace kv
