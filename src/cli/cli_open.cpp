#include "cli/cli_open.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "config/options_path.h"
#include "decode/decode_engine_ia32.h"
#include "document/document_list.h"
#include "document/messages.h"
#include "foundation/number_text.h"
#include "foundation/parse_number.h"
#include "listing/diza.h"
#include "parsers/file_parse_thread.h"
#include "scans/find_flags.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"

namespace kv::cli {
namespace {

const std::string& ValueOf(const Arguments& args, std::size_t i) {
  if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a value"};
  return args[i + 1];
}

std::uint32_t ParseStringList(const std::string& text) {
  std::uint32_t flags = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item == "a") {
      flags |= kFileFlagAscii;
    } else if (item == "we") {
      flags |= kFileFlagWideEven;
    } else if (item == "wo") {
      flags |= kFileFlagWideOdd;
    } else if (!(item.empty() && text.empty())) {
      throw UsageError{"--strings takes a list of a, we, wo (comma-separated), not '" + text + "'"};
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return flags;
}

bool CodeSizeAllowed(std::uint32_t flags, std::uint16_t proposed, std::uint16_t wanted) {
  if (wanted == proposed) return true;
  switch (wanted) {
    case 0: return (flags & kFileFlagChooseData) != 0;
    case 16: return (flags & kFileFlagChoose16) != 0;
    case 32: return (flags & kFileFlagChoose32) != 0;
    default: return false;  // 64 bits only when the parser proposes them
  }
}

// The dialog's OK on the chosen parser's record: the options change only what
// an enabled control would.
void ApplyOptions(ParseRecord& record, const std::string& title, const OpenOptions& open) {
  const std::uint32_t flags = record.Flags();
  if (open.base && *open.base != record.BaseAddress()) {
    if ((flags & kFileFlagEditBase) == 0) throw UsageError{"--base: the parser '" + title + "' fixes the base address"};
    record.SetBaseAddress(*open.base);
  }
  std::uint16_t codeSize = record.CodeSize();
  if (codeSize != 16 && codeSize != 32 && codeSize != 64) codeSize = 0;
  if (open.codeSize) {
    if (!CodeSizeAllowed(flags, codeSize, *open.codeSize)) {
      throw UsageError{"--code: the parser '" + title + "' does not allow code size " + CodeSizeText(*open.codeSize)};
    }
    codeSize = *open.codeSize;
  }
  bool bigEndian = (flags & kFileFlagBigEndian) != 0;
  const bool orderChosen = (flags & kFileFlagChooseOrder) != 0 && bigEndian;
  if (orderChosen) bigEndian = open.bigEndian;
  if (open.bigEndian && !bigEndian) throw UsageError{"--be: the parser '" + title + "' fixes the byte order"};
  bool refers = codeSize != 0 && (flags & kFileFlagRefers) != 0;
  if (open.refers) {
    if (codeSize == 0 && *open.refers) throw UsageError{"--refs: a data file has no reference scan"};
    refers = *open.refers;
  }
  const std::uint32_t strings = open.stringFlags ? *open.stringFlags : flags & kFileFlagStringScans;
  std::uint32_t result = flags & ~(0xE000u | 0xF00000u);
  if (bigEndian) result |= kFileFlagBigEndian;
  if (refers) result |= kFileFlagRefers;
  result |= strings;
  record.SetFlags(result);
  record.SetCodeSize(codeSize);
}

}  // namespace

Address ParseHexAddress(const std::string& text, const std::string& what) {
  std::string_view digits(text);
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  bool valid = !digits.empty();
  for (char c : digits) valid = valid && (std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '`');
  std::int64_t value = 0;
  if (!valid || !ParseNumber(text, 16, value) || value < 0) throw UsageError{"bad " + what + " '" + text + "'"};
  return value;
}

std::string HexText(std::uint64_t value) {
  char16_t text[kAdaptiveHexUnits];
  const int length = AdaptiveHex(text, value);
  return StringW(text, static_cast<std::size_t>(length)).ToUtf8();
}

std::string CodeSizeText(std::int32_t codeSize) {
  return codeSize == 16 || codeSize == 32 || codeSize == 64 ? std::to_string(codeSize) : "data";
}

OpenOptions ParseOpenOptions(Arguments& args) {
  OpenOptions open;
  Arguments rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--parser") {
      open.parser = ValueOf(args, i++);
    } else if (arg == "--second") {
      open.second = ValueOf(args, i++);
    } else if (arg == "--base") {
      open.base = ParseHexAddress(ValueOf(args, i++), "base address");
    } else if (arg == "--code") {
      const std::string& value = ValueOf(args, i++);
      if (value == "16" || value == "32" || value == "64") {
        open.codeSize = static_cast<std::uint16_t>(std::stoi(value));
      } else if (value == "data") {
        open.codeSize = 0;
      } else {
        throw UsageError{"--code takes 16, 32, 64 or data, not '" + value + "'"};
      }
    } else if (arg == "--be") {
      open.bigEndian = true;
    } else if (arg == "--refs" || arg == "--no-refs") {
      open.refers = arg == "--refs";
    } else if (arg == "--strings") {
      open.stringFlags = ParseStringList(ValueOf(args, i++));
    } else if (arg == "--parsers") {
      open.parserDir = ValueOf(args, i++);
    } else {
      rest.push_back(arg);
    }
  }
  args = std::move(rest);
  return open;
}

CliSession::CliSession(const std::optional<std::string>& parserDir, std::FILE* err) {
  const std::string optionsPath = DefaultOptionsPath();
  if (!optionsPath.empty()) {
    std::string error;
    if (options_.Load(optionsPath, &error) == OptionsLoad::kFailed) {
      std::fprintf(err, "korvane-cli: options not loaded, defaults used: %s\n", error.c_str());
    }
  }
  if (parserDir) {
    std::string folder = *parserDir;
    if (folder.empty() || folder.back() != '/') folder += '/';
    parsers_.LoadParsers(StringW::FromUtf8(folder), startLog_);
  } else {
    parsers_.LoadParsers(options_, startLog_);
  }
  window_.SetReportFinds(true);
  window_.Queue().AddDescendant([this](const Message& message) { OnMessage(message); });
}

CliSession::~CliSession() { document_.reset(); }

void CliSession::OnMessage(const Message& message) {
  if (message.id == kMsgParseRun) parseRunning_ = message.wParam != 0;
  if (message.id == kMsgFind && message.wParam == 0 && document_ != nullptr) {
    if (FindState* finds = FindState::Of(*document_)) {
      for (int slot = 0; slot < 2; ++slot) {
        if (ParamPointer<FindResult>(message.lParam) == &finds->Result(slot)) findRunning_[slot] = false;
      }
    }
  }
}

bool CliSession::StartFind(const StringW& pattern, std::uint32_t flags) {
  FindState* finds = document_ != nullptr ? FindState::Of(*document_) : nullptr;
  if (finds == nullptr || !finds->StartFind(pattern, flags, FindContext{})) return false;
  findRunning_[FindSlotNumber(flags) - 1] = true;
  return true;
}

FileDocument* CliSession::OpenDocument(const std::string& path, const OpenOptions& open, std::string* reason) {
  const StringW fileName = StringW::FromUtf8(path);
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) {
    *reason = "file not found";
    return nullptr;
  }
  std::vector<ParserOffer> offers = parsers_.ProbeFile(fileName);
  ParserOffer* chosen = nullptr;
  for (ParserOffer& offer : offers) {
    if (!open.parser || offer.parser->Title().ToUtf8() == *open.parser) {
      chosen = &offer;
      break;
    }
  }
  if (chosen == nullptr) {
    throw UsageError{open.parser ? "no parser '" + *open.parser + "' knows the file" : "no parser knows the file"};
  }
  const std::string title = chosen->parser->Title().ToUtf8();
  BFileParser* second = nullptr;
  if (open.second) {
    for (BFileParser* candidate : parsers_.SecondParsersFor(*chosen->parser)) {
      if (candidate->Title().ToUtf8() == *open.second) second = candidate;
    }
    if (second == nullptr) throw UsageError{"no second parser '" + *open.second + "' follows '" + title + "'"};
  }
  ApplyOptions(*chosen->record, title, open);
  if (!chosen->parser->LoadStructures(chosen->record->CodeSize())) {
    *reason = "the structure definitions of '" + title + "' have errors";
    return nullptr;
  }
  OpenRequest request;
  request.record = std::move(chosen->record);
  request.mainParser = chosen->parser;
  request.secondParser = second;
  DocumentServices services;
  services.makeParseRunner = MakeFileParseThread;
  services.makeDecoder = [](FileDocument& d, std::int32_t bits) { return std::make_unique<DecodeEngineIa32>(&d, bits); };
  services.makeRegions = [](FileDocument& d) { return DizaTable::Make(d); };
  services.makeReferences = ReferScan::Make;
  services.makeStringScan = ScanStringzThread::Make;
  services.makeFindResults = FindState::Make;
  document_ = FileDocument::OpenDocument(&window_, options_, request, OpenDocuments(), services);
  WaitForIdle();
  return document_.get();
}

void CliSession::WaitForIdle() {
  // The parse run and the finds are followed by their messages, not by their
  // threads' state: a thread posts its stop message a moment before it ends.
  // The scans were started (if at all) by the call that handled the parse-run
  // end, so joining them after it cannot miss one that has not posted yet.
  for (;;) {
    window_.Queue().Pump();
    if (parseRunning_ || findRunning_[0] || findRunning_[1] || window_.Queue().Pending() != 0) {
      window_.Queue().WaitForMessage(std::chrono::hours(1));
      continue;
    }
    bool joined = false;
    if (document_ != nullptr) {
      if (ReferScan* refers = ReferScan::Of(*document_); refers != nullptr && refers->Running()) {
        refers->Join();
        joined = true;
      }
      if (ScanStringzThread* strings = ScanStringzThread::Of(*document_); strings != nullptr && strings->Running()) {
        strings->Join();
        joined = true;
      }
    }
    // A scan that ended just now posted its last messages before it ended.
    if (!joined && window_.Queue().Pending() == 0) return;
  }
}

int CheckReady(const FileDocument* document, const std::string& path, const std::string& reason,
               std::FILE* err) {
  if (document == nullptr) {
    std::fprintf(err, "korvane-cli: %s: cannot be opened: %s\n", path.c_str(), reason.c_str());
    return kExitNotReady;
  }
  if (document->IsReady()) return kExitOk;
  std::fprintf(err, "korvane-cli: %s: the document is not ready\n", path.c_str());
  for (const LogLine& line : document->GetLog().Lines()) {
    if (line.style == kLogStyleError) std::fprintf(err, "%s\n", line.text.ToUtf8().c_str());
  }
  return kExitNotReady;
}

}  // namespace kv::cli
