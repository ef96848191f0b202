/*
 * Parses the open options of a command line, drives the open dialog model with them, and runs a
 * headless session that opens one document and delivers worker messages until it is idle.
 * ParseOpenOptions strips the options into an OpenOptions; CliSession::OpenDocument picks the
 * parser, applies the options through ApplyOptions, accepts the dialog, attaches the saved state
 * and then calls WaitForIdle. OnMessage runs during each Pump and keeps the parse-run and find
 * flags that WaitForIdle waits on. CheckReady turns the outcome into an exit status.
 */
#include "cli/cli_open.h"

#include <cctype>
#include <chrono>
#include <cstring>

#include "cli/cli_output.h"
#include "config/options_path.h"
#include "document/messages.h"
#include "foundation/number_text.h"
#include "foundation/parse_number.h"
#include "foundation/path_text.h"
#include "scans/find_flags.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"
#include "session/file_window_routing.h"

namespace kv::cli {
namespace {

// Callers pass i++, so args[i] is the option here; their loop's own ++i then steps past the value.
const std::string& ValueOf(const Arguments& args, std::size_t i) {
  if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a value"};
  return args[i + 1];
}

// Splits on commas and ORs a bit per item, so "a,we" gives kFileFlagAscii | kFileFlagWideEven and
// a repeated item changes nothing; an empty text gives 0.
std::uint32_t ParseStringList(const std::string& text) {
  std::uint32_t flags = 0;
  std::size_t start = 0;
  // The <= lets the loop look at an empty last item after a trailing comma, so "a," is refused
  // rather than ignored.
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

// The dialog's steps with the command line's choices: each option changes
// only what an enabled control would let the user change, and a refused
// change is a usage error naming the option.
void ApplyOptions(OpenDialogModel& dialog, const std::string& title, const OpenOptions& open) {
  const OpenControls& controls = dialog.Controls();
  // A --base equal to the proposed base is no change, so it passes even when the parser locks the
  // base field.
  if (open.base && *open.base != dialog.Record()->BaseAddress()) {
    if (!controls.baseEditable) throw UsageError{"--base: the parser '" + title + "' fixes the base address"};
    dialog.SetBaseText(StringW::FromUtf8(HexText(static_cast<std::uint64_t>(*open.base))));
  }
  if (open.codeSize) {
    if (!CodeSizeAllowed(controls, *open.codeSize)) {
      throw UsageError{"--code: the parser '" + title + "' does not allow code size " + CodeSizeText(*open.codeSize)};
    }
    dialog.ChooseCodeSize(*open.codeSize);
  }
  // When the control is enabled, the option's value is set either way, so leaving out --be clears
  // a proposed big-endian order.
  if (controls.bigEndianEnabled) dialog.SetBigEndian(open.bigEndian);
  // The request is refused whenever controls.bigEndian is false, even though the set above may
  // already have run.
  if (open.bigEndian && !controls.bigEndian) throw UsageError{"--be: the parser '" + title + "' fixes the byte order"};
  if (open.refers) {
    // Only --refs is refused on a file without a reference scan; --no-refs is always accepted.
    if (!controls.refersEnabled && *open.refers) throw UsageError{"--refs: a data file has no reference scan"};
    dialog.SetRefers(*open.refers);
  }
  if (open.stringFlags) {
    // SetStringScans takes the bits in the order wide odd, wide even, ASCII.
    dialog.SetStringScans((*open.stringFlags & kFileFlagWideOdd) != 0, (*open.stringFlags & kFileFlagWideEven) != 0,
                          (*open.stringFlags & kFileFlagAscii) != 0);
  }
}

}  // namespace

Address ParseHexAddress(const std::string& text, const std::string& what) {
  std::string_view digits(text);
  // The prefix is dropped only with digits after it, so "0x" alone keeps its 'x' and fails the
  // digit check.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  bool valid = !digits.empty();
  for (char c : digits) valid = valid && (std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '`');
  std::int64_t value = 0;
  // The check above runs on the digits only, but ParseNumber receives the text as typed; negative
  // results are refused too.
  if (!valid || !ParseNumber(text, 16, value) || value < 0) throw UsageError{"bad " + what + " '" + text + "'"};
  return value;
}

std::string HexText(std::uint64_t value) {
  char16_t text[kAdaptiveHexUnits];
  const int length = AdaptiveHex(text, value);
  return StringW(text, static_cast<std::size_t>(length)).ToUtf8();
}

std::string CodeSizeText(std::int32_t codeSize) {
  // Every other value, 0 included, is shown as "data".
  return codeSize == 16 || codeSize == 32 || codeSize == 64 ? std::to_string(codeSize) : "data";
}

OpenOptions ParseOpenOptions(Arguments& args) {
  OpenOptions open;
  Arguments rest;
  // Words that are not open options are kept in rest in their order; an option's value word is
  // consumed along with it.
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
        // std::stoi cannot throw here because the value was matched against the three literals.
        open.codeSize = static_cast<std::uint16_t>(std::stoi(value));
      } else if (value == "data") {
        open.codeSize = 0;
      } else {
        throw UsageError{"--code takes 16, 32, 64 or data, not '" + value + "'"};
      }
    } else if (arg == "--be") {
      open.bigEndian = true;
    } else if (arg == "--refs" || arg == "--no-refs") {
      // When both --refs and --no-refs appear, the later one wins.
      open.refers = arg == "--refs";
    } else if (arg == "--strings") {
      open.stringFlags = ParseStringList(ValueOf(args, i++));
    } else if (arg == "--parsers") {
      open.parserDir = ValueOf(args, i++);
    } else if (arg == "--state") {
      // The state choices overwrite one another, so the last of --state, --saved and --no-state
      // decides.
      open.state.where = StateChoice::Where::kFile;
      open.state.path = ValueOf(args, i++);
    } else if (arg == "--saved") {
      open.state.where = StateChoice::Where::kSaverDir;
    } else if (arg == "--no-state") {
      open.state.where = StateChoice::Where::kNone;
    } else if (arg == "--no-restore") {
      open.state.restore = false;
    } else {
      rest.push_back(arg);
    }
  }
  args = std::move(rest);
  return open;
}

CliSession::CliSession(const std::optional<std::string>& parserDir, std::FILE* err) {
  std::string optionsError;
  session_ = std::make_unique<Session>(DefaultOptionsPath(), parserDir, &optionsError);
  // An options problem is not fatal: the session goes on with defaults and only reports it.
  if (!optionsError.empty()) {
    std::fprintf(err, "korvane-cli: options not loaded, defaults used: %s\n", optionsError.c_str());
  }
  window_.SetRouter(RouteFileWindowMessage);
  // Registering OnMessage on the queue lets every message that Pump delivers update the running
  // flags.
  window_.Queue().AddDescendant([this](const Message& message) { OnMessage(message); });
}

CliSession::~CliSession() {
  if (document_ != nullptr) {
    // There is no one to ask: Ask keeps the state, as does a named one.
    if (StateKeeper* keeper = Keeper(); keeper != nullptr && namedState_) {
      keeper->Close(StateCloseChoice::kKeep);
    } else {
      CloseSavedState(*document_);
    }
  }
  // The document is released here, while the window and the session it was opened with still
  // exist.
  document_.reset();
}

void CliSession::OnMessage(const Message& message) {
  // A parse-run message with a nonzero wParam marks a start and zero marks the end.
  if (message.id == kMsgParseRun) parseRunning_ = message.wParam != 0;
  if (message.id == kMsgFind && message.wParam == 0 && document_ != nullptr) {
    if (FindState* finds = FindState::Of(*document_)) {
      for (int slot = 0; slot < 2; ++slot) {
        // A find stop message names its result by pointer, so the slot whose FindResult matches
        // lParam is the one that ended.
        if (ParamPointer<FindResult>(message.lParam) == &finds->Result(slot)) findRunning_[slot] = false;
      }
    }
  }
}

bool CliSession::StartFind(const StringW& pattern, std::uint32_t flags) {
  FindState* finds = document_ != nullptr ? FindState::Of(*document_) : nullptr;
  if (finds == nullptr || !finds->StartFind(pattern, flags, FindContext{})) return false;
  // FindSlotNumber counts slots from 1, hence the -1 to index findRunning_.
  findRunning_[FindSlotNumber(flags) - 1] = true;
  return true;
}

FileDocument* CliSession::OpenDocument(const std::string& path, const OpenOptions& open, std::string* reason) {
  OpenDialogModel dialog(session_->Parsers(), session_->Open());
  dialog.SetFileName(StringW(PathToText(path)));
  if (!dialog.FileExists()) {
    *reason = dialog.FileProblem();
    return nullptr;
  }
  // Without --parser the first parser that knows the file, as the dialog
  // offers it (the parser chosen last is not preselected here: each command
  // stands alone).
  std::int32_t chosen = open.parser ? dialog.FindMain(StringW::FromUtf8(*open.parser)) : 0;
  // A negative index means the named parser was not found; an empty list means no parser knows the
  // file.
  if (chosen < 0 || dialog.MainItems().empty()) {
    throw UsageError{open.parser ? "no parser '" + *open.parser + "' knows the file" : "no parser knows the file"};
  }
  dialog.SelectMain(chosen);
  const std::string title = ShownText(dialog.MainItems()[static_cast<std::size_t>(chosen)].parser->Title());
  if (open.second) {
    const std::int32_t second = dialog.FindSecond(StringW::FromUtf8(*open.second));
    if (second < 0) throw UsageError{"no second parser '" + *open.second + "' follows '" + title + "'"};
    dialog.SelectSecond(second);
  }
  ApplyOptions(dialog, title, open);
  if (!dialog.Accept()) {
    *reason = dialog.ParserReady() ? "the base address is not valid"
                                   : "the structure definitions of '" + title + "' have errors";
    return nullptr;
  }
  document_ = session_->OpenDocument(&window_);
  if (document_ != nullptr) {
    AttachSavedState(*document_, open.state);
    // Only --state FILE counts as named, which the destructor uses to keep the state.
    namedState_ = open.state.where == StateChoice::Where::kFile;
  }
  // This runs even when no document was opened; with a null document_ it only drains the queue.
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
      // Any running activity or queued message means blocking until a message arrives, then
      // pumping again.
      window_.Queue().WaitForMessage(std::chrono::hours(1));
      continue;
    }
    // After a join the loop runs once more, so messages the joined scans posted are delivered
    // before returning.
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
    if (!joined && window_.Queue().Pending() == 0) {
      // The state is saved only once nothing runs, nothing is queued and no join happened on this
      // pass.
      if (document_ != nullptr) SaveStateWhenIdle(*document_);
      return;
    }
  }
}

int CheckReady(const FileDocument* document, const std::string& path, const std::string& reason,
               std::FILE* err) {
  // A null document means the dialog refused the file, and reason says why; a document that is not
  // ready prints its error-style log lines instead.
  if (document == nullptr) {
    std::fprintf(err, "korvane-cli: %s: cannot be opened: %s\n", ShownText(PathToText(path)).c_str(), reason.c_str());
    return kExitNotReady;
  }
  if (document->IsReady()) return kExitOk;
  std::fprintf(err, "korvane-cli: %s: the document is not ready\n", ShownText(PathToText(path)).c_str());
  for (const LogLine& line : document->GetLog().Lines()) {
    if (line.style == kLogStyleError) std::fprintf(err, "%s\n", ShownText(line.text).c_str());
  }
  return kExitNotReady;
}

}  // namespace kv::cli
