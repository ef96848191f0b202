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
// until the parse run, the scans and the finds have ended; it blocks on the
// message queue (or joins an ended activity) instead of sleeping or polling.
// An activity is counted from the call that starts it, never from its first
// message, which its thread may post after the loop has looked: the scans
// are started by FinishParse while the window handles the parse-run end, and
// the finds by StartFind. The parse run and the finds end with their stop
// messages. The reference scan posts a start and a stop message for each
// segment it walks, not for the whole scan, so its end is its thread's end:
// once the queue is empty the loop joins the scans' threads (the scans only
// post, never wait for this thread, so the join cannot deadlock) and then
// delivers what they posted meanwhile. The session owns the parser list, the
// window and the document, declared so that the document goes first and the
// parsers last.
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
#include "session/saved_state.h"
#include "session/session.h"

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
  // The saved state: none (the default: a command changes nothing on disk),
  // the file's own in the SaverDir folder (--saved), or a named file
  // (--state FILE); --no-restore starts afresh and sets an old state aside.
  StateChoice state{StateChoice::Where::kNone, {}, true};
};

// Removes the open options from args (the rest stays in order); throws
// UsageError for a malformed value.
OpenOptions ParseOpenOptions(Arguments& args);

// A hexadecimal address or number as typed: an optional 0x, digits and `
// separators; throws UsageError naming what for a malformed value.
Address ParseHexAddress(const std::string& text, const std::string& what);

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

  FileParserList& Parsers() { return session_->Parsers(); }
  const DocumentLog& StartLog() const { return session_->StartLog(); }

  // Opens path with the dialog's rules and waits until the document is idle.
  // Returns the document (also when it is not ready); throws UsageError for
  // options the chosen parser refuses. A file the parsers cannot be asked
  // about returns null with the reason in *reason.
  FileDocument* OpenDocument(const std::string& path, const OpenOptions& open, std::string* reason);

  // Starts a find of the document with the Find command's steps (context:
  // no selection, no cursor) and counts it until its stop message; false
  // when no find was started.
  bool StartFind(const StringW& pattern, std::uint32_t flags);

  // Delivers messages until no parser, scan or find runs and none is queued;
  // then the saved state takes what the activities changed.
  void WaitForIdle();
  // The document's state keeper, or null when its state is not saved.
  StateKeeper* Keeper() const { return document_ != nullptr ? StateKeeper::Of(*document_) : nullptr; }

 private:
  void OnMessage(const Message& message);

  std::unique_ptr<Session> session_;
  HeadlessWindow window_;
  bool parseRunning_ = false;  // between the parse-run messages 1 and 0
  bool findRunning_[2] = {false, false};  // from StartFind to the slot's stop message
  bool namedState_ = false;  // --state FILE: kept whatever SaveFileData says
  std::unique_ptr<FileDocument> document_;
};

// The shared ending of a document command: the document must be ready, or the
// reason and the log's error lines go to err. Returns kExitOk or kExitNotReady.
int CheckReady(const FileDocument* document, const std::string& path, const std::string& reason,
               std::FILE* err);

}  // namespace kv::cli
