/*
 * Send delivers at once on the interface thread and otherwise falls back to Post. Post appends
 * under mutex_ and wakes waiters. Pump pops one message at a time and releases the mutex before
 * dispatching, so messages that receivers post are delivered by the same Pump. Dispatch picks
 * receivers by Route, and descendants are called in the order they were added.
 */
#include "document/message_queue.h"

namespace kv {

MessageQueue::MessageQueue() : interfaceThread_(std::this_thread::get_id()) {}

bool MessageQueue::OnInterfaceThread() const {
  return std::this_thread::get_id() == interfaceThread_;
}

void MessageQueue::Send(const Message& message, Route route) {
  // This keeps the sink's rule that Send from another thread behaves like Post.
  if (!OnInterfaceThread()) {
    Post(message, route);
    return;
  }
  Dispatch(message, route);
}

void MessageQueue::Post(const Message& message, Route route) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.emplace_back(message, route);
  }
  // WaitForMessage is woken after the lock is released.
  queued_.notify_all();
}

int MessageQueue::Pump() {
  // Receivers never run on a worker thread.
  if (!OnInterfaceThread()) return 0;
  int delivered = 0;
  for (;;) {
    std::pair<Message, Route> next;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (queue_.empty()) break;
      // The front is copied out, so the deque may change while the message is dispatched.
      next = queue_.front();
      queue_.pop_front();
    }
    Dispatch(next.first, next.second);
    ++delivered;
  }
  return delivered;
}

bool MessageQueue::WaitForMessage(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate returns true at once when a message is already queued, and it ignores spurious
  // wakeups.
  return queued_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

std::size_t MessageQueue::Pending() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return queue_.size();
}

void MessageQueue::Dispatch(const Message& message, Route route) {
  // An unset receiver is skipped, so its route drops the message.
  auto call = [&message](const Receiver& receiver) {
    if (receiver) receiver(message);
  };
  switch (route) {
    case Route::kWindow:
      call(window_);
      break;
    case Route::kWindowFirst:
      call(window_);
      for (const Receiver& receiver : descendants_) call(receiver);
      break;
    case Route::kDescendantsFirst:
      for (const Receiver& receiver : descendants_) call(receiver);
      call(window_);
      break;
    case Route::kListing:
      call(listing_);
      break;
  }
}

}  // namespace kv
