// BFileParser: loading a parser library and calling its exports.
//
// Every call into the library runs inside a fault guard: a library that
// faults while it is being loaded is refused, one that faults in
// IKnowThisFile does not know the file, and faults in OnFileOpen/OnFileClose
// (whose results are ignored anyway) are dropped. Nothing with a destructor
// lives in the guarded frames, so abandoning them leaks nothing.
#include "parsers/file_parser.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "foundation/path_text.h"
#include "parsers/sture_definitions.h"

namespace kv {

namespace {

// The longest title taken from KvnTitle; a text without its zero within this
// many units is cut here.
constexpr std::size_t kTitleLimit = 1024;

StringW FaultText(const FaultInfo& fault) {
  return StringW::Printf(u"Exception code %.8lX at %08llX", fault.code,
                         static_cast<unsigned long long>(fault.address));
}

}  // namespace

BFileParser::BFileParser() : structures_(std::make_shared<StureDefinitions>()) {}

BFileParser::~BFileParser() = default;

std::uintptr_t BFileParser::LoadAddress() const {
  if (!library_.IsOpen() || iKnowThisFile_ == nullptr) return 0;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(iKnowThisFile_), &info) == 0) return 0;
  return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

bool BFileParser::LoadStructures(std::int32_t codeSize) {
  if (structures_ == nullptr) structures_ = std::make_shared<StureDefinitions>();
  return structures_->LoadStructures(path_, codeSize);
}

StringW BFileParser::FileNamePart() const {
  const std::size_t slash = path_.find_last_of(u'/');
  return slash == StringW::npos ? path_ : StringW(path_.substr(slash + 1));
}

bool BFileParser::Load(const StringW& path) {
  path_ = path;
  errorText_.clear();
  std::string file = TextToPath(path);
  // The loader searches its own folders for a name without a slash; a parser
  // file is always a file of the parser folder.
  if (file.find('/') == std::string::npos) file = "./" + file;
  if (!library_.Open(file)) {
    errorText_ = StringW::FromUtf8(library_.ErrorText());
    return false;
  }

  auto apiVersionUsed = library_.SymbolAs<KvnApiVersionUsedFn>("ApiVersionUsed");
  auto kvnId = library_.SymbolAs<KvnIDFn>("KvnID");
  auto kvnTitle = library_.SymbolAs<KvnTitleFn>("KvnTitle");
  auto kvnFlags = library_.SymbolAs<KvnFlagsFn>("KvnFlags");
  iKnowThisFile_ = library_.SymbolAs<KvnIKnowThisFileFn>("IKnowThisFile");
  parseFile_ = library_.SymbolAs<KvnParseFileFn>("ParseFile");

  // The library's own functions run guarded; what they return is gathered
  // here and judged after the guard.
  struct Answers {
    std::int32_t version = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    const char16_t* title = nullptr;
    std::size_t titleLength = 0;
  } answers;
  FaultInfo fault;

  if (apiVersionUsed != nullptr) {
    if (!RunGuarded([&] { answers.version = apiVersionUsed(); }, &fault)) {
      errorText_ = FaultText(fault);
      return false;
    }
    apiVersion_ = answers.version;
    if (answers.version > kKvnApiVersion) {
      errorText_ = u"API version is mismatch";
      return false;
    }
  }
  if (iKnowThisFile_ == nullptr) {
    errorText_ = u"no IKnowThisFile";
    return false;
  }
  if (parseFile_ == nullptr) {
    errorText_ = u"no ParseFile";
    return false;
  }
  if (kvnId != nullptr) {
    if (!RunGuarded([&] { answers.id = kvnId(); }, &fault)) {
      errorText_ = FaultText(fault);
      return false;
    }
    id_ = answers.id;
    // Identifiers 1 to 0xFFFF are kept for the program's own parsers.
    if (id_ >= 1 && id_ <= 0xFFFF) {
      errorText_ = u"KvnID above 0xFFFF";
      return false;
    }
  }
  if (kvnTitle != nullptr) {
    const bool ok = RunGuarded(
        [&] {
          answers.title = kvnTitle();
          if (answers.title != nullptr) {
            while (answers.titleLength < kTitleLimit && answers.title[answers.titleLength] != 0) {
              ++answers.titleLength;
            }
          }
        },
        &fault);
    if (!ok) {
      errorText_ = FaultText(fault);
      return false;
    }
    if (answers.title != nullptr) title_.assign(answers.title, answers.titleLength);
  }
  if (title_.empty()) title_ = FileNamePart();
  if (kvnFlags != nullptr) {
    if (!RunGuarded([&] { answers.flags = kvnFlags(); }, &fault)) {
      errorText_ = FaultText(fault);
      return false;
    }
    flags_ = answers.flags;
  }
  onFileOpen_ = library_.SymbolAs<KvnOnFileOpenFn>("OnFileOpen");
  onFileClose_ = library_.SymbolAs<KvnOnFileCloseFn>("OnFileClose");
  return true;
}

bool BFileParser::IKnowThisFile(ProbeRecord& probe) {
  if (iKnowThisFile_ == nullptr) return false;
  auto* data = reinterpret_cast<FILE_PROBE_DATA*>(probe.Data());
  std::uint8_t known = 0;
  if (!RunGuarded([&] { known = iKnowThisFile_(data); })) return false;
  return known != 0;
}

void BFileParser::OnFileOpen(ParseRecord& record) {
  if (onFileOpen_ == nullptr) return;
  auto* data = reinterpret_cast<FILE_PARSE_DATA*>(record.Data());
  (void)RunGuarded([&] { onFileOpen_(data); });
}

bool BFileParser::ParseFile(ParseRecord& record) {
  if (parseFile_ == nullptr) return false;
  const bool raiseBusy = (record.Flags() & kFileFlagParallel) == 0;
  if (raiseBusy) busy_.store(true, std::memory_order_release);
  auto* data = reinterpret_cast<FILE_PARSE_DATA*>(record.Data());
  std::uint8_t result = 0;
  FaultInfo fault;
  const bool completed = RunGuarded([&] { result = parseFile_(data); }, &fault);
  if (raiseBusy) busy_.store(false, std::memory_order_release);
  if (!completed) throw ParserFault(fault);
  return result != 0;
}

void BFileParser::OnFileClose(ParseRecord& record) {
  if (onFileClose_ == nullptr) return;
  auto* data = reinterpret_cast<FILE_PARSE_DATA*>(record.Data());
  (void)RunGuarded([&] { onFileClose_(data); });
}

Address BFileParser::TranslateAddress(ParseRecord& record, std::int64_t value) {
  (void)record;
  return value;
}

std::int32_t BFileParser::ReadVirtual(ParseRecord& record, Address address, std::uint8_t* buffer,
                                      std::int32_t count) {
  (void)record;
  (void)address;
  if (buffer == nullptr || count <= 0) return 0;
  std::memset(buffer, 0, static_cast<std::size_t>(count));
  return count;
}

void BFileParser::ReleaseFileState(ParseRecord& record) { (void)record; }

}  // namespace kv
