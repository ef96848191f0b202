// MessageQueue: the plain-queue MessageSink of the command-line front end
// and of the tests.
//
// The thread that constructs the queue is its interface thread. Receivers are
// callbacks: one for the file window, an ordered list for its descendants (in
// the depth-first order in which a window tree would be visited) and one for
// the listing window. Send calls them at once; Post appends the message to a
// queue that Pump empties on the interface thread. Receivers run without the
// queue's mutex held, so a receiver may post or send again; a message posted
// while Pump runs is delivered by the same Pump.
//
// Receivers are set up before messages flow (on the interface thread); they
// are not changed while a Pump or Send runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "document/message_sink.h"

namespace kv {

class MessageQueue final : public MessageSink {
 public:
  using Receiver = std::function<void(const Message&)>;

  MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  void SetWindow(Receiver receiver) { window_ = std::move(receiver); }
  void AddDescendant(Receiver receiver) { descendants_.push_back(std::move(receiver)); }
  void SetListing(Receiver receiver) { listing_ = std::move(receiver); }

  bool OnInterfaceThread() const override;
  void Send(const Message& message, Route route) override;
  void Post(const Message& message, Route route) override;

  // Interface thread: delivers every queued message in order, including
  // those posted meanwhile; returns how many were delivered. Called from
  // another thread it delivers nothing and returns 0.
  int Pump();
  // Waits until a message is queued or the time has passed; true when one is.
  bool WaitForMessage(std::chrono::milliseconds timeout);
  // Number of messages waiting.
  std::size_t Pending() const;

 private:
  void Dispatch(const Message& message, Route route);

  std::thread::id interfaceThread_;
  Receiver window_;
  std::vector<Receiver> descendants_;
  Receiver listing_;

  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::pair<Message, Route>> queue_;
};

}  // namespace kv
