// BFileParser: the base of every parser, and itself the parser of a plug-in
// library (a ".kvn32" shared object, see sdk/kvn_api.h).
//
// A parser knows a file format: asked with a probe record it says whether it
// knows a file and proposes how to open it (IKnowThisFile); given the parse
// record of an open document it divides the file into segments and marks it
// up through the exported KvnFile* functions (ParseFile). Parsers are loaded
// once, shared by every document and live until the program ends; a document
// reaches its parsers through the DocumentParser interface.
//
// Load opens the library with RTLD_NOW | RTLD_LOCAL and takes its exports:
// ApiVersionUsed (optional; above 2506 refuses), IKnowThisFile and ParseFile
// (required), KvnID (optional; 0 or above 0xFFFF), KvnTitle (optional; copied;
// the file name when missing or empty), KvnFlags (optional), OnFileOpen and
// OnFileClose (optional). A failed Load leaves the reason in ErrorText and the
// caller destroys the parser, which releases the library.
//
// The busy flag is raised while a library's ParseFile runs, unless the file
// flags of the parse record allow parallel parsing (kFileFlagParallel). The
// library call runs inside a fault guard of its own, so the flag is lowered
// also when the library faults; the fault then leaves ParseFile as a
// ParserFault exception, which the parse run catches and logs.
//
// Derived parsers (the internal parser, script parsers) keep the same data and
// override the virtual operations; the fields are protected for them. A parser
// without a library has no load address and no entry points.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "document/document_parser.h"
#include "document/parse_record.h"
#include "foundation/strings.h"
#include "foundation/types.h"
#include "kvn_api.h"
#include "parsers/probe_record.h"
#include "platform/dynamic_library.h"
#include "platform/fault_guard.h"

namespace kv {

// The structure definitions of a parser (parsers/sture_definitions.h).
class StureDefinitions;

// The interface version of the program.
inline constexpr std::int32_t kKvnApiVersion = KVN_API_VERSION;
// Parser flag: a second parser.
inline constexpr std::uint32_t kParserFlagSecond = KVN_PARSER_SECOND;

// A fault (access violation, division by zero, ...) inside a parser's code,
// carried out of ParseFile to the parse run.
class ParserFault : public std::runtime_error {
 public:
  explicit ParserFault(const FaultInfo& fault) : std::runtime_error("fault inside a parser"), fault_(fault) {}
  const FaultInfo& Fault() const { return fault_; }

 private:
  FaultInfo fault_;
};

class BFileParser : public DocumentParser {
 public:
  BFileParser();
  ~BFileParser() override;
  BFileParser(const BFileParser&) = delete;
  BFileParser& operator=(const BFileParser&) = delete;

  // Loads the parser file at path (UTF-16); false with ErrorText on failure.
  virtual bool Load(const StringW& path);
  // True when the parser knows the file; the parser fills probe in.
  virtual bool IKnowThisFile(ProbeRecord& probe);
  void OnFileOpen(ParseRecord& record) override;
  // Throws ParserFault when the library faulted.
  bool ParseFile(ParseRecord& record) override;
  void OnFileClose(ParseRecord& record) override;
  // Turns a value the user typed into an address; the base returns it as is.
  virtual Address TranslateAddress(ParseRecord& record, std::int64_t value);
  // The bytes of a segment's virtual part; the base supplies count zeros.
  std::int32_t ReadVirtual(ParseRecord& record, Address address, std::uint8_t* buffer,
                           std::int32_t count) override;
  void ReleaseFileState(ParseRecord& record) override;

  StringW Title() const override { return title_; }
  bool IsBusy() const override { return busy_.load(std::memory_order_acquire); }

  const StringW& Path() const { return path_; }
  const StringW& ErrorText() const { return errorText_; }
  std::uint32_t Id() const { return id_; }
  std::uint32_t Flags() const { return flags_; }
  bool IsSecondParser() const { return (flags_ & kParserFlagSecond) != 0; }
  std::int32_t ApiVersion() const { return apiVersion_; }
  // Where the library was loaded, 0 for a parser without a library.
  std::uintptr_t LoadAddress() const;

  // The structure definitions of this parser: created empty with it, filled
  // by LoadStructures.
  StureDefinitions* Structures() const { return structures_.get(); }
  void SetStructures(std::shared_ptr<StureDefinitions> structures) { structures_ = std::move(structures); }
  // Loads the definitions file beside the parser file for a file of codeSize
  // (the open dialog's OK); false when its text had errors (the report is in
  // Structures()->ErrorReport()). A parser without a file loads nothing.
  bool LoadStructures(std::int32_t codeSize);

 protected:
  // The file name part of path_ (after the last '/').
  StringW FileNamePart() const;

  DynamicLibrary library_;
  std::int32_t apiVersion_ = 0;
  StringW path_;
  StringW title_;
  std::uint32_t id_ = 0;
  std::uint32_t flags_ = 0;
  std::shared_ptr<StureDefinitions> structures_;
  StringW errorText_;
  std::atomic<bool> busy_{false};
  KvnIKnowThisFileFn iKnowThisFile_ = nullptr;
  KvnOnFileOpenFn onFileOpen_ = nullptr;
  KvnParseFileFn parseFile_ = nullptr;
  KvnOnFileCloseFn onFileClose_ = nullptr;
};

}  // namespace kv
