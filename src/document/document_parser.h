// The parser and the parse runner as the document sees them.
//
// DocumentParser is what a document needs from a parser (a plug-in library,
// a Lua script or the internal binary parser): its title, whether it is busy
// with another document, the calls around a file, and the bytes of a
// segment's virtual part. The parsers layer implements it; parsers are shared
// by all documents and never owned by one.
//
// ParseRunner runs one parser over one document on a thread of its own and
// reports by posting kMsgParserDone (wParam: which parser, 0 main or 1
// second; lParam: the runner) to the document's window; the window then calls
// FileDocument::CompleteParserRun on the interface thread, which reads the
// outcome. The parsers layer implements it over BThread with the fault guard.
#pragma once

#include <cstdint>
#include <memory>

#include "document/parse_record.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

class DocumentParser {
 public:
  virtual ~DocumentParser() = default;

  virtual StringW Title() const = 0;
  // True while the parser runs for a document and may not run twice at once.
  virtual bool IsBusy() const = 0;

  virtual void OnFileOpen(ParseRecord& record) = 0;
  virtual bool ParseFile(ParseRecord& record) = 0;
  virtual void OnFileClose(ParseRecord& record) = 0;
  // Drops what the parser keeps for this file once the document is closed.
  virtual void ReleaseFileState(ParseRecord& record) = 0;
  // Supplies count bytes of a segment's part beyond its file data at address
  // into buffer; returns how many it supplied.
  virtual std::int32_t ReadVirtual(ParseRecord& record, Address address, std::uint8_t* buffer,
                                   std::int32_t count) = 0;
};

struct ParseOutcome {
  bool result = false;              // what ParseFile returned
  std::uint32_t exceptionCode = 0;  // Windows-style code of a fault inside ParseFile, else 0
  std::uint64_t exceptionAddress = 0;
  std::uint32_t elapsedMs = 0;
};

class ParseRunner {
 public:
  virtual ~ParseRunner() = default;
  // Starts parser over the document's record; false when it cannot. The
  // document calls it again for the second parser from the completion of the
  // first run, whose thread may still be finishing after it posted: the
  // runner waits for that thread before it starts the next. The destructor
  // waits for a running parser.
  virtual bool RunParser(DocumentParser& parser, std::int32_t index) = 0;
  virtual bool Running() const = 0;
  // The outcome of the last run that has ended.
  virtual ParseOutcome Outcome() const = 0;
};

// The confirmed open-file dialog: the parse record and the parsers chosen
// for it. A document's Start takes all three over and leaves the request
// empty, so the next dialog starts afresh.
struct OpenRequest {
  std::unique_ptr<ParseRecord> record;
  DocumentParser* mainParser = nullptr;
  DocumentParser* secondParser = nullptr;
};

}  // namespace kv
