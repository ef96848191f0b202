// FileParseThread: the parse runner of a document.
//
// RunParser stores the parser and its index (0 main, 1 second) and starts Run
// on the runner's own thread. Run calls the parser's ParseFile with the
// document's parse record inside the fault guard, times the call, keeps the
// outcome and posts kMsgParserDone (wParam: the index, lParam: this runner as
// a ParseRunner) to the document's window; the window hands it to the
// document's CompleteParserRun on the interface thread, which reads Outcome.
//
// A fault inside the parser (access violation, division by zero, ...) ends
// the call with result false and the fault's code and address in the outcome;
// a parser library reports its fault as ParserFault after lowering its busy
// flag, any other fault is caught by the runner's own guard. A C++ exception
// that escapes ParseFile is reported with the code 0xE06D7363, the code under
// which the system reports a C++ exception leaving a parser on Windows.
//
// The document owns its runner and destroys it before anything else, and the
// destructor joins the thread, so a running parser always finds its document.
// The second run is started from the completion of the first, whose thread may
// still be returning after it posted: RunParser joins it first.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "document/document_parser.h"
#include "foundation/thread.h"
#include "foundation/timemeter.h"

namespace kv {

class BFileParser;
class FileDocument;

// The code reported for a C++ exception that escaped a parser.
inline constexpr std::uint32_t kExceptionCppException = 0xE06D7363;

class FileParseThread final : public BThread, public ParseRunner {
 public:
  explicit FileParseThread(FileDocument& document);
  ~FileParseThread() override;

  bool RunParser(DocumentParser& parser, std::int32_t index) override;
  bool Running() const override { return BThread::Running(); }
  ParseOutcome Outcome() const override;

  // The worker body.
  void Run() override;

  // The parser of the current or last run (null before the first) and its
  // index (-1 before the first run).
  DocumentParser* Parser() const { return parser_.load(std::memory_order_acquire); }
  std::int32_t Index() const { return index_.load(std::memory_order_acquire); }

 private:
  FileDocument& document_;
  std::atomic<DocumentParser*> parser_{nullptr};
  std::atomic<std::int32_t> index_{-1};
  mutable std::mutex outcomeMutex_;
  ParseOutcome outcome_;
  HTimemeter timing_;
};

// The factory of DocumentServices::makeParseRunner.
std::unique_ptr<ParseRunner> MakeFileParseThread(FileDocument& document);

// The parser that the document's runner runs or ran last, as a BFileParser;
// null when there is none (or the runner is not a FileParseThread).
BFileParser* RunningParser(const FileDocument& document);

}  // namespace kv
