/*
 * Runs a document parser's ParseFile on a worker thread and hands the result back to the
 * document's window. RunParser first joins any earlier run, then stores the parser and its index
 * in atomics that Run reads back on the worker. Run times the call, turns a guarded fault or an
 * escaping exception into an exception code and address, and stores the outcome under
 * outcomeMutex_. Only after that does it deliver kMsgParserDone, so a handler calling Outcome sees
 * this run. RunningParser reaches the parser through the document's runner.
 */
#include "parsers/file_parse_thread.h"

#include "document/file_document.h"
#include "document/messages.h"
#include "parsers/file_parser.h"
#include "platform/fault_guard.h"

namespace kv {

FileParseThread::FileParseThread(FileDocument& document) : document_(document) {}

FileParseThread::~FileParseThread() { Join(); }

// Joining first makes sure the previous run's thread has returned before parser_ and index_ are
// overwritten.
bool FileParseThread::RunParser(DocumentParser& parser, std::int32_t index) {
  Join();
  parser_.store(&parser, std::memory_order_release);
  index_.store(index, std::memory_order_release);
  return Start();
}

ParseOutcome FileParseThread::Outcome() const {
  std::lock_guard<std::mutex> guard(outcomeMutex_);
  return outcome_;
}

void FileParseThread::Run() {
  DocumentParser* parser = Parser();
  const std::int32_t index = Index();
  ParseRecord* record = document_.Record();
  ParseOutcome outcome;
  timing_.Start();
  // With no parser or no parse record, the outcome keeps its defaults, but the done message is
  // still delivered.
  if (parser != nullptr && record != nullptr) {
    // The guarded frame holds nothing that needs a destructor.
    struct Call {
      DocumentParser* parser;
      ParseRecord* record;
      bool result;
    } call{parser, record, false};
    FaultInfo fault;
    bool completed = false;
    try {
      completed = RunGuarded([&call] { call.result = call.parser->ParseFile(*call.record); }, &fault);
    } catch (const ParserFault& parserFault) {
      fault = parserFault.Fault();
    } catch (...) {
      fault = FaultInfo{};
      fault.code = kExceptionCppException;
    }
    // The result is true only when the guarded call finished and the parser itself returned true.
    outcome.result = completed && call.result;
    if (!completed) {
      outcome.exceptionCode = fault.code;
      outcome.exceptionAddress = fault.address;
    }
  }
  timing_.Stop();
  outcome.elapsedMs = timing_.ElapsedMs();
  {
    // The outcome is stored under the mutex before the message goes out, so the window's handler
    // reads this run's outcome.
    std::lock_guard<std::mutex> guard(outcomeMutex_);
    outcome_ = outcome;
  }
  document_.DeliverToWindow(
      Message{kMsgParserDone, static_cast<std::uint64_t>(index), PointerParam(static_cast<ParseRunner*>(this))},
      Route::kWindow);
}

std::unique_ptr<ParseRunner> MakeFileParseThread(FileDocument& document) {
  return std::make_unique<FileParseThread>(document);
}

// Null when the runner is not a FileParseThread, when there has been no run, or when the parser is
// not a BFileParser.
BFileParser* RunningParser(const FileDocument& document) {
  auto* runner = dynamic_cast<FileParseThread*>(document.Runner());
  if (runner == nullptr) return nullptr;
  return dynamic_cast<BFileParser*>(runner->Parser());
}

}  // namespace kv
