// HeadlessWindow: a file window without a screen, for the command-line front
// end and the tests.
//
// Messages go through a MessageQueue whose interface thread is the thread
// that made the window. As the window it answers the two messages whose
// handling decides about the document, like the Qt file window does: the
// parser-done message runs the document's CompleteParserRun and the parse-run
// message with 0 runs its FinishParse. With SetReportFinds the find message
// goes to the document's find state, which writes the report line when a
// slot's find has stopped, as the listing window does (off by default: a test
// that hands find messages to the find state itself must not get each report
// line twice). Other receivers (panes of a test) can
// be added to the queue. Log lines and status texts are handed to an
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
  // Whether find messages go to the document's find state (interface thread).
  void SetReportFinds(bool report) { reportFinds_ = report; }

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
  bool reportFinds_ = false;
  mutable std::mutex mutex_;
  Echo echo_;
  StringW status_;
};

}  // namespace kv
