// Opening a document for a command, as the open-file dialog and the GUI's
// start-up would.
//
// OpenOptions holds the open options of the command line; ParseOpenOptions
// takes them out of the arguments and leaves the rest (the file name and the
// command's own options) in order. CliSession loads the application options
// from DefaultOptionsPath(), then the parsers (of the ParserDir option, or of
// --parsers DIR), and OpenDocument applies the dialog's rules: the parser
// named by --parser or else the first that knows the file (the internal
// parser is always the last), its proposal gives base, code size and flags,
// and an option may change only what the dialog's controls would let the user
// change. A refused change is a usage error naming the control.
//
// WaitForIdle delivers the messages of the worker threads on this thread
// until the parse run and every scan have ended, as their start and end
// messages say; it blocks on the message queue instead of sleeping. The session owns the parser list, the window and
// the document, declared so that the document goes first and the parsers
// last.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "config/options.h"
#include "document/document_log.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "parsers/file_parser_list.h"

namespace kv::cli {

struct OpenOptions {
  std::optional<std::string> parser;
  std::optional<std::string> second;
  std::optional<Address> base;
  std::optional<std::uint16_t> codeSize;  // 16, 32, 64, or 0 for data
  bool bigEndian = false;
  std::optional<bool> refers;
  std::optional<std::uint32_t> stringFlags;  // the three string scan bits
  std::optional<std::string> parserDir;
};

// Removes the open options from args (the rest stays in order); throws
// UsageError for a malformed value.
OpenOptions ParseOpenOptions(Arguments& args);

// Adaptive hexadecimal of a number, as the dialog and the panes print them.
std::string HexText(std::uint64_t value);
// "16", "32", "64" or "data".
std::string CodeSizeText(std::int32_t codeSize);

class CliSession {
 public:
  // Loads the application options and the parsers (parserDir replaces the
  // ParserDir option when given). Problems with the options file go to err.
  CliSession(const std::optional<std::string>& parserDir, std::FILE* err);
  ~CliSession();
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;

  FileParserList& Parsers() { return parsers_; }
  const DocumentLog& StartLog() const { return startLog_; }

  // Opens path with the dialog's rules and waits until the document is idle.
  // Returns the document (also when it is not ready); throws UsageError for
  // options the chosen parser refuses. A file the parsers cannot be asked
  // about returns null with the reason in *reason.
  FileDocument* OpenDocument(const std::string& path, const OpenOptions& open, std::string* reason);

  // Delivers messages until no parser runs, no scan runs and none is queued.
  void WaitForIdle();

 private:
  void OnMessage(const Message& message);

  AppOptions options_;
  DocumentLog startLog_;
  FileParserList parsers_;
  HeadlessWindow window_;
  bool parseRunning_ = false;  // between the parse-run messages 1 and 0
  std::int32_t scansRunning_ = 0;
  std::unique_ptr<FileDocument> document_;
};

// The shared ending of a document command: the document must be ready, or the
// reason and the log's error lines go to err. Returns kExitOk or kExitNotReady.
int CheckReady(const FileDocument* document, const std::string& path, const std::string& reason,
               std::FILE* err);

}  // namespace kv::cli
