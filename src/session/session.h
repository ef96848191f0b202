// Session: the program put together, once for each front end.
//
// It holds what the whole process shares: the application options (read at
// start from the options file), the start log, the parser lists (the files of
// the parser folder and the internal parser) and the open record of the
// open-file dialog. DocumentServices() is the one place where a document gets
// the objects of the layers above it: the parse runner, the IA-32 decoder,
// the region table, the reference scan, the string scan and the find slots.
// OpenDocument makes a document of the open record's confirmed parse record
// for a window, as the Open command does after the dialog's OK.
//
// The recent files of the open-file dialog are kept in the options file
// (section "History"): read with the options, written by SaveOptions, which
// keeps whatever else the file holds.
//
// Members are declared so that the parsers are destroyed last: documents hold
// plain pointers to them, and the front end destroys its documents before
// the session. Interface thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config/options.h"
#include "document/document_log.h"
#include "document/document_services.h"
#include "parsers/file_parser_list.h"
#include "session/open_dialog_model.h"

namespace kv {

class DocumentWindow;
class FileDocument;

inline constexpr char16_t kHistorySection[] = u"History";

// The services every document of the program is made with.
DocumentServices MakeDocumentServices();

class Session {
 public:
  enum class ParserLoad { kNow, kLater };

  // Reads the options at optionsPath (none when empty) and loads the
  // parsers of parserDir, or of the ParserDir option when not given. A
  // damaged options file leaves the defaults and its reason in *optionsError.
  // With kLater the parsers wait for LoadParsers, so that a front end can
  // write its banner to the start log before the parsers' lines.
  Session(const std::string& optionsPath, const std::optional<std::string>& parserDir, std::string* optionsError,
          ParserLoad load = ParserLoad::kNow);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  AppOptions& Options() { return options_; }
  const std::string& OptionsPath() const { return optionsPath_; }
  DocumentLog& StartLog() { return startLog_; }
  FileParserList& Parsers() { return parsers_; }
  OpenRecord& Open() { return open_; }

  // Writes the options and the recent files to the options file; false with
  // the reason when it could not be written (the file is then unchanged).
  bool SaveOptions(std::string* error);

  // Loads the parser folder once; later calls do nothing.
  void LoadParsers();

  // A document for window over the open record's confirmed parse record
  // (which it takes), started and added to the open documents; null when no
  // record is confirmed.
  std::unique_ptr<FileDocument> OpenDocument(DocumentWindow* window);

 private:
  FileParserList parsers_;
  DocumentLog startLog_;
  AppOptions options_;
  std::string optionsPath_;
  std::optional<std::string> parserDir_;
  bool parsersLoaded_ = false;
  OpenRecord open_;
};

}  // namespace kv
