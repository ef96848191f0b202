// HeadlessWindow: a file window without a screen, for the command-line front
// end and the tests.
//
// Messages go through a MessageQueue whose interface thread is the thread
// that made the window. As the window it answers the two messages whose
// handling decides about the document, like the Qt file window does: the
// parser-done message runs the document's CompleteParserRun and the parse-run
// message with 0 runs its FinishParse (HandleDocumentMessage). A router, when
// set, replaces that handling: the session's routing adds the messages of the
// layers above the document (the finds' stop messages and their report line);
// a test that hands find messages to the find state itself sets none. Other
// receivers (panes of a test) can be added to the queue. Log lines and status texts are handed to an
// optional echo callback (the front end prints them); the last status text
// is kept.
#pragma once

#include <functional>
#include <mutex>

#include "document/document_window.h"
#include "document/message_queue.h"

namespace kv {

class HeadlessWindow final : public DocumentWindow {
 public:
  using Echo = std::function<void(const LogLine& line, bool completed)>;

  HeadlessWindow();

  MessageQueue& Queue() { return queue_; }
  FileDocument* Document() const { return document_; }
  // Called for every log line, from the thread that logs it.
  void SetEcho(Echo echo);
  StringW StatusText() const;
  // Called on the interface thread with every message for the window while
  // a document is attached, instead of HandleDocumentMessage.
  using Router = std::function<void(FileDocument& document, const Message& message)>;
  void SetRouter(Router router) { router_ = std::move(router); }

  // Delivers queued messages until none is left and no parser runs, or the
  // time has passed; true when everything was delivered.
  bool RunUntilIdle(std::chrono::milliseconds timeout);

  bool OnInterfaceThread() const override { return queue_.OnInterfaceThread(); }
  void Send(const Message& message, Route route) override { queue_.Send(message, route); }
  void Post(const Message& message, Route route) override { queue_.Post(message, route); }
  void AttachDocument(FileDocument* document, std::uint32_t id) override;
  void OnLogLine(std::int32_t index, const LogLine& line, bool completed) override;
  void OnStatusText(const StringW& text) override;

 private:
  void OnMessage(const Message& message);

  MessageQueue queue_;
  FileDocument* document_ = nullptr;
  Router router_;
  mutable std::mutex mutex_;
  Echo echo_;
  StringW status_;
};

}  // namespace kv
