/*
 * Builds the program's parser lists from a folder: each .kvn32 or .lua file becomes a parser
 * through CreateParser, is loaded and logged by LoadParser, and is filed by Add into the main or
 * second list, after which the internal parser is appended. ProbeFile later asks the main parsers
 * about a file and keeps the x86 or pure-data answers as offers, and SecondParsersFor pairs the
 * second parsers with a main one. The lists own the parsers; callers get plain pointers.
 */
#include "parsers/file_parser_list.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/options.h"
#include "document/document_log.h"
#include "foundation/address_text.h"
#include "foundation/path_text.h"
#include "parsers/file_parser_binary.h"
#include "parsers/file_parser_lua.h"
#include "parsers/probe_record.h"

namespace kv {

// Lowercases only A to Z by adding 32, so ".LUA" matches ".lua" but other letters must match
// exactly; a path shorter than the extension never matches.
bool HasExtension(const StringW& path, std::u16string_view extension) {
  if (path.size() < extension.size()) return false;
  const std::u16string_view tail = std::u16string_view(path).substr(path.size() - extension.size());
  return std::equal(tail.begin(), tail.end(), extension.begin(), [](char16_t a, char16_t b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return lower(a) == lower(b);
  });
}

FileParserList::FileParserList() : scriptFactory_([] { return std::make_unique<FileParserLua>(); }) {}

FileParserList::~FileParserList() = default;

std::unique_ptr<BFileParser> FileParserList::CreateParser(const StringW& path) const {
  // Without a script factory a .lua path yields null, which LoadParser logs as script parsers not
  // being available.
  if (HasExtension(path, u".lua")) return scriptFactory_ ? scriptFactory_() : nullptr;
  return std::make_unique<BFileParser>();
}

bool FileParserList::LoadParser(const StringW& folder, const StringW& fileName, DocumentLog& startLog) {
  const StringW path = folder + fileName;
  startLog.Log(u"%s", path.c_str());
  std::unique_ptr<BFileParser> parser = CreateParser(path);
  bool loaded = false;
  if (parser == nullptr) {
    startLog.Log(u"  ERROR: %s", u"script parsers are not available");
  } else if (parser->Load(path)) {
    startLog.BeginLine();
    if (parser->IsSecondParser()) {
      startLog.Log(u"  (second)");
    } else if (parser->Id() != 0) {
      startLog.Log(u"  (ID:%08X)", parser->Id());
    } else {
      startLog.Log(u"  (no-savefile)");
    }
    startLog.Log(u"  '%s' loaded", parser->Title().c_str());
    if (const std::uintptr_t base = parser->LoadAddress(); base != 0) {
      const auto address = static_cast<Address>(base);
      startLog.BeginLine();
      startLog.Log(u" at %s", AddressText(address, AddressWidth(address)).Text());
    }
    Add(std::move(parser));
    loaded = true;
  } else if (!parser->ErrorText().empty()) {
    startLog.Log(u"  ERROR: %s", parser->ErrorText().c_str());
  }
  startLog.Log(u"");
  return loaded;
}

void FileParserList::LoadParsers(const StringW& folder, DocumentLog& startLog) {
  std::vector<std::string> names;
  std::error_code error;
  const std::filesystem::path directory(TextToPath(folder));
  // An unreadable folder or a failing step ends the listing quietly; the internal parser is still
  // appended below.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    const StringW wide(PathToText(name));
    if (HasExtension(wide, u".kvn32") || HasExtension(wide, u".lua")) names.push_back(std::move(name));
  }
  // Sorting the UTF-8 byte strings fixes the load order, and with it the order of both lists.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) LoadParser(folder, StringW(PathToText(name)), startLog);
  AddInternalParser();
}

void FileParserList::LoadParsers(const Options& options, DocumentLog& startLog) {
  LoadParsers(options.General.ParserDir.Expanded(), startLog);
}

void FileParserList::AddInternalParser() { main_.push_back(std::make_unique<FileParserBinary>()); }

BFileParser* FileParserList::Add(std::unique_ptr<BFileParser> parser) {
  if (parser == nullptr) return nullptr;
  BFileParser* added = parser.get();
  (parser->IsSecondParser() ? second_ : main_).push_back(std::move(parser));
  return added;
}

std::vector<ParserOffer> FileParserList::ProbeFile(const StringW& fileName) const {
  std::vector<ParserOffer> offers;
  const ProbeRecord probe(fileName);
  for (const std::unique_ptr<BFileParser>& parser : main_) {
    // Each parser answers into its own copy, so one parser's settings never reach the next.
    ProbeRecord asked(probe);
    if (!parser->IKnowThisFile(asked)) continue;
    const bool x86 = asked.Processor() == kProcessorX86;
    // For example, processor x86 with code size 32 or 0 is offered, processor 0 with code size 0
    // is offered as data, and anything else is dropped.
    const bool dataOnly = asked.Processor() == 0 && asked.CodeSize() == 0;
    if (!x86 && !dataOnly) continue;
    offers.push_back(ParserOffer{asked.MakeParseRecord(), parser.get()});
  }
  return offers;
}

std::vector<BFileParser*> FileParserList::SecondParsersFor(const BFileParser& main) const {
  std::vector<BFileParser*> parsers;
  if (main.Id() == 0) return parsers;
  for (const std::unique_ptr<BFileParser>& parser : second_) parsers.push_back(parser.get());
  return parsers;
}

}  // namespace kv
