// MessageSink: how the core reaches the windows of one document.
//
// The core never calls a window directly. A file window (and, through it, its
// descendants: the panes) is reached through a sink that can deliver a
// message at once, on the interface thread, or queue it for the interface
// thread from any other thread. The Qt layer implements a sink with its event
// loop; the command-line front end and the tests use MessageQueue.
//
// Rules every implementation keeps:
//   - Send runs the receivers before it returns and is called on the
//     interface thread only; called from another thread it must behave like
//     Post (never block on the interface thread, never run a window's code on
//     a worker).
//   - Post never waits for the interface thread and may be called from any
//     thread, also while the caller holds document locks.
//   - Messages posted from one thread arrive in the order they were posted.
// Deliver picks Send or Post by the calling thread: this is the document's
// Notify and the "send without waiting" of the segments and go-to messages.
#pragma once

#include <cstdint>

namespace kv {

struct Message {
  std::uint32_t id = 0;
  std::uint64_t wParam = 0;
  std::intptr_t lParam = 0;
};

template <typename T>
std::intptr_t PointerParam(T* pointer) {
  return reinterpret_cast<std::intptr_t>(pointer);
}
template <typename T>
T* ParamPointer(std::intptr_t param) {
  return reinterpret_cast<T*>(param);
}

// Which windows receive a message.
enum class Route : std::uint8_t {
  kWindow,            // the file window alone (it may forward to its panes)
  kWindowFirst,       // the file window, then its descendants depth first
  kDescendantsFirst,  // its descendants depth first, then the file window
  kListing,           // the listing window of the file window
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;

  // True on the thread that owns the windows.
  virtual bool OnInterfaceThread() const = 0;
  // Delivers the message now (interface thread).
  virtual void Send(const Message& message, Route route) = 0;
  // Queues the message for the interface thread (any thread).
  virtual void Post(const Message& message, Route route) = 0;

  // Send on the interface thread, Post on any other.
  void Deliver(const Message& message, Route route) {
    if (OnInterfaceThread()) {
      Send(message, route);
    } else {
      Post(message, route);
    }
  }
};

}  // namespace kv
