// FileParserList: the parsers of the application, loaded once at start-up.
//
// Two lists, each in load order and owning its parsers: the main parsers
// (asked whether they know a file) and the second parsers (parser flag 2; run
// after a main parser that succeeded, never asked about a file). The internal
// parser "Binary(internal)" is appended to the main list after the parser
// files, so it is always the last main parser and every probe offers it.
//
// LoadParser writes the start-log lines of one parser file:
//     <path>  (ID:0001ABCD) | "  (no-savefile)" | "  (second)"
//       '<title>' loaded[ at <load address>]
// or, on failure, the path line and "  ERROR: <reason>", then an empty line.
// LoadParsers loads the ".kvn32" and ".lua" files of the parser folder in name
// order (byte order of their UTF-8 names; the extensions compared without
// regard to case), then appends the internal parser.
//
// Parsers live as long as the list; documents keep plain pointers to them, so
// the list outlives every document.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/document_parser.h"
#include "document/parse_record.h"
#include "foundation/strings.h"
#include "parsers/file_parser.h"

namespace kv {

class DocumentLog;
class Options;

// A parser that knows a file, with the parse record made from its answer.
struct ParserOffer {
  std::unique_ptr<ParseRecord> record;
  BFileParser* parser = nullptr;
};

class FileParserList {
 public:
  using ScriptParserFactory = std::function<std::unique_ptr<BFileParser>()>;

  FileParserList();
  ~FileParserList();
  FileParserList(const FileParserList&) = delete;
  FileParserList& operator=(const FileParserList&) = delete;

  // A script parser for a ".lua" path, a library parser otherwise.
  std::unique_ptr<BFileParser> CreateParser(const StringW& path) const;
  // Replaces the maker of script parsers (FileParserLua by default).
  void SetScriptParserFactory(ScriptParserFactory factory) { scriptFactory_ = std::move(factory); }

  // Loads folder + fileName (folder ends with '/') and files it; the lines go
  // to startLog. True when the parser was loaded.
  bool LoadParser(const StringW& folder, const StringW& fileName, DocumentLog& startLog);
  // Every parser file of folder in name order, then the internal parser.
  void LoadParsers(const StringW& folder, DocumentLog& startLog);
  // The same for the folder of the ParserDir option ("$\" = the program's
  // folder).
  void LoadParsers(const Options& options, DocumentLog& startLog);
  // Appends the internal parser to the main list.
  void AddInternalParser();
  // Adds a parser made elsewhere (tests, a built-in parser): to the second
  // list when its flags say so, else to the main list.
  BFileParser* Add(std::unique_ptr<BFileParser> parser);

  // Asks every main parser about the file; the offers in list order.
  std::vector<ParserOffer> ProbeFile(const StringW& fileName) const;
  // The second parsers offered beside main parser main: all of them in load
  // order, none for a main parser without an identifier.
  std::vector<BFileParser*> SecondParsersFor(const BFileParser& main) const;

  const std::vector<std::unique_ptr<BFileParser>>& MainParsers() const { return main_; }
  const std::vector<std::unique_ptr<BFileParser>>& SecondParsers() const { return second_; }

 private:
  std::vector<std::unique_ptr<BFileParser>> main_;
  std::vector<std::unique_ptr<BFileParser>> second_;
  ScriptParserFactory scriptFactory_;
};

// True when path ends in extension (".lua"), compared without regard to the
// case of ASCII letters.
bool HasExtension(const StringW& path, std::u16string_view extension);

}  // namespace kv
