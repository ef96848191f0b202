/*
 * Implements the screenless window. The constructor points the queue's window receiver at
 * OnMessage, which hands each message to the router or to HandleDocumentMessage for the attached
 * document. Log lines and status texts can arrive from other threads, so they go through mutex_.
 * RunUntilIdle alternates pumping the queue and short waits.
 */
#include "document/headless_window.h"

#include <algorithm>

#include "document/document_messages.h"
#include "document/file_document.h"
#include "document/messages.h"

namespace kv {

HeadlessWindow::HeadlessWindow() {
  // The queue is a member built on the constructing thread, so that thread becomes the interface
  // thread that Pump and Send deliver on.
  queue_.SetWindow([this](const Message& message) { OnMessage(message); });
}

// A null document makes OnMessage drop every later message.
void HeadlessWindow::AttachDocument(FileDocument* document, std::uint32_t) { document_ = document; }

void HeadlessWindow::SetEcho(Echo echo) {
  std::lock_guard<std::mutex> guard(mutex_);
  echo_ = std::move(echo);
}

StringW HeadlessWindow::StatusText() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return status_;
}

void HeadlessWindow::OnLogLine(std::int32_t, const LogLine& line, bool completed) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The echo runs with mutex_ held, so an echo that calls SetEcho or StatusText would lock the
  // same std::mutex again on its own thread.
  if (echo_) echo_(line, completed);
}

void HeadlessWindow::OnStatusText(const StringW& text) {
  std::lock_guard<std::mutex> guard(mutex_);
  status_ = text;
}

void HeadlessWindow::OnMessage(const Message& message) {
  if (document_ == nullptr) return;
  if (router_) {
    router_(*document_, message);
  } else {
    HandleDocumentMessage(*document_, message);
  }
}

bool HeadlessWindow::RunUntilIdle(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    queue_.Pump();
    // Pumping before this check lets messages posted by a finishing parser be delivered before
    // idleness is judged.
    const bool running = document_ != nullptr && document_->Runner() != nullptr && document_->Runner()->Running();
    if (!running && queue_.Pending() == 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Waiting at most 10 ms notices a parser that stops without posting: with 25 ms left it waits
    // 10, with 4 ms left it waits 4.
    queue_.WaitForMessage(std::min<std::chrono::milliseconds>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now), std::chrono::milliseconds(10)));
  }
}

}  // namespace kv
