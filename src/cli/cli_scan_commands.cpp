// The commands that print what the scans and the finds found: strings, refs,
// find. Each opens the document as the other document commands do, so the
// scans the options ask for have ended before anything is printed.
//
//   strings FILE   address, type (ansi, oem, utf8, utf16), length in
//                  characters (the terminator included when there is one),
//                  the text without its terminator. Tab, line feed, carriage
//                  return, the other control characters and the backslash are
//                  written as \t, \n, \r, \xNN and \\ so that a line stays one
//                  line of four fields.
//   refs FILE ADDR the references pane after ShowReferencesTo on the listing
//                  line that holds ADDR: address, text.
//   find FILE ...  the result list of the find's slot in the copy text form
//                  ("address text" per line). The options are the Find
//                  dialog's controls and go through its rules, as a user's
//                  clicks would. The find's report line goes to stderr.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_document_run.h"
#include "cli/cli_open.h"
#include "cli/cli_output.h"
#include "document/file_document.h"
#include "foundation/control_escape.h"
#include "foundation/utf8.h"
#include "listing/diza.h"
#include "platform/codepage.h"
#include "platform/lock.h"
#include "scans/find_dialog_rules.h"
#include "scans/find_flags.h"
#include "scans/find_state.h"
#include "scans/hex_pattern.h"
#include "scans/line_pattern.h"
#include "scans/refer_scan.h"
#include "scans/result_copy.h"
#include "scans/scan_stringz_thread.h"

namespace kv::cli {
namespace {

const char* StringTypeName(std::int32_t type) {
  switch (type) {
    case kStringzAnsi: return "ansi";
    case kStringzOem: return "oem";
    case kStringzUtf8: return "utf8";
    case kStringzUtf16: return "utf16";
    default: return "?";
  }
}

void AppendEscaped(std::u16string_view text, std::string& out) {
  std::u16string plain;
  const auto flush = [&]() {
    out += StringW(plain).ToUtf8();
    plain.clear();
  };
  for (const char16_t unit : text) {
    if (!IsControlUnit(unit) && unit != u'\\') {
      plain += unit;
      continue;
    }
    flush();
    switch (unit) {
      case u'\t': out += "\\t"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\\': out += "\\\\"; break;
      default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(unit));
        out += hex;
      }
    }
  }
  flush();
}

// The characters of a found string without its terminator.
std::u16string StringText(const FileDocument& document, const STRINGZ_DATA& found) {
  const std::int32_t type = found.Type();
  const std::int32_t unitBytes = type == kStringzUtf16 ? 2 : 1;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(found.Length()) * static_cast<std::size_t>(unitBytes));
  const int n = document.ReadBytes(found.address, bytes.data(), static_cast<int>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max(n, 0)));
  std::u16string text;
  if (type == kStringzUtf16) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
  } else if (type == kStringzUtf8) {
    const std::string utf8(bytes.begin(), bytes.end());
    text = StringW::FromUtf8(utf8.c_str());
  } else {
    const CodePage page = type == kStringzOem ? CodePage::kOem : CodePage::kAnsi;
    for (const std::uint8_t byte : bytes) text += CodePageToUnit(page, byte);
  }
  if (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

}  // namespace

int RunStrings(const Arguments& args, const CommandIo& io) {
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  CheckPositionals("strings", rest, 1, "one FILE");
  return OpenAndRun(rest[0], open, io, [&io](CliSession&, FileDocument& document) {
    OutputBuffer out(io.out);
    if (const ScanStringzThread* scan = ScanStringzThread::Of(document)) {
      std::string line;
      STRINGZ_DATA found{};
      for (std::int32_t i = 0; scan->StringAt(i, &found); ++i) {
        line = TextOf(document, found.address);
        line += '\t';
        line += StringTypeName(found.Type());
        line += '\t';
        line += std::to_string(found.Length());
        line += '\t';
        AppendEscaped(StringText(document, found), line);
        out.Line(line);
      }
    }
    out.Flush();
    return out.Failed() ? kExitInternal : kExitOk;
  });
}

int RunRefs(const Arguments& args, const CommandIo& io) {
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  CheckPositionals("refs", rest, 2, "FILE ADDR");
  const Address address = ParseHexAddress(rest[1], "address");
  return OpenAndRun(rest[0], open, io, [&](CliSession&, FileDocument& document) {
    ReferScan* refers = ReferScan::Of(document);
    if (refers == nullptr) return kExitOk;
    {
      LockGuard markup(document.MarkupLock());
      DizaTable* table = DizaTable::Of(document);
      const Address lineStart = table != nullptr ? table->LineStart(address) : kNoAddress;
      if (lineStart < 0) throw UsageError{"no listing line holds the address " + rest[1]};
      const std::int64_t length = std::max<std::int64_t>(table->LineLength(lineStart), 1);
      refers->ShowReferencesTo(lineStart, static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX)));
    }
    OutputBuffer out(io.out);
    const RefersResult& result = refers->Result();
    LockGuard guard(result.Lock());
    for (int i = 0; i < result.Count(); ++i) {
      const _RESULT_DIZA& line = result.At(i);
      out.Line(TextOf(document, line.position.address) + "\t" + ShownText(line.text));
    }
    out.Flush();
    return out.Failed() ? kExitInternal : kExitOk;
  });
}

int RunFind(const Arguments& args, const CommandIo& io) {
  // The find's own options go first: a pattern is taken whatever it looks
  // like, and --code is the Code lines box unless a code size follows it (then
  // it is the open option).
  std::optional<std::string> hex;
  std::optional<std::string> line;
  bool up = false, matchCase = false, codeLines = false, dataLines = false, comments = false;
  Arguments rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool sizeFollows = i + 1 < args.size() && (args[i + 1] == "16" || args[i + 1] == "32" ||
                                                     args[i + 1] == "64" || args[i + 1] == "data");
    if (arg == "--hex" || arg == "--line") {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a PATTERN"};
      (arg == "--hex" ? hex : line) = args[++i];
    } else if (arg == "--up") {
      up = true;
    } else if (arg == "--case") {
      matchCase = true;
    } else if (arg == "--code" && !sizeFollows) {
      codeLines = true;
    } else if (arg == "--data") {
      dataLines = true;
    } else if (arg == "--comments") {
      comments = true;
    } else {
      rest.push_back(arg);
    }
  }
  const OpenOptions open = ParseOpenOptions(rest);
  const Arguments& positionals = rest;
  CheckPositionals("find", positionals, 1, "one FILE");
  if (hex.has_value() == line.has_value()) throw UsageError{"find takes one of --hex PATTERN and --line PATTERN"};
  const bool lineMode = line.has_value();
  const StringW pattern = StringW::FromUtf8(lineMode ? *line : *hex);
  if (!lineMode && (matchCase || codeLines || dataLines || comments)) {
    throw UsageError{"--case, --code, --data and --comments belong to a line find (--line)"};
  }
  if (lineMode) {
    LinePattern compiled;
    if (compiled.Compile(pattern, matchCase) != LinePatternStatus::kOk) {
      throw UsageError{"the line pattern '" + *line + "' is not valid"};
    }
  } else {
    HexPattern compiled;
    if (CompileHexPattern(pattern, &compiled) != HexPatternStatus::kOk) {
      throw UsageError{"the hex pattern '" + *hex + "' is not valid"};
    }
  }
  return OpenAndRun(positionals[0], open, io, [&](CliSession& session, FileDocument& document) {
    FindState* state = FindState::Of(document);
    if (state == nullptr) return kExitInternal;
    // The dialog opens with the command's defaults; the options then click
    // its controls, and OK turns them into flags by the dialog's rules.
    StringW defaultPattern;
    std::uint32_t defaults = 0;
    state->CommandDefaults(FindContext{}, &defaultPattern, &defaults);
    const FindDialogContext context{document.Decoder() != nullptr, false};
    FindControls controls = OpenFindControls(defaults, pattern, context);
    ChooseFindMode(controls, lineMode ? kFindModeLine : kFindModeHex);
    controls.pattern = pattern;
    controls.up = up;
    controls.atCurrent = false;
    controls.selection = false;
    const FindControlsEnabled enabled = EnabledFindControls(controls, context);
    if (enabled.codeSections) controls.codeSections = false;
    if (enabled.dataSections) controls.dataSections = false;
    if (lineMode) {
      if (codeLines && !enabled.codeLines) throw UsageError{"--code: the document has no code lines"};
      if (dataLines && !enabled.dataLines) throw UsageError{"--data: the control is not available for this document"};
      if (enabled.codeLines) controls.codeLines = codeLines;
      if (enabled.dataLines) controls.dataLines = dataLines;
      if (enabled.comments) controls.comments = comments;
      if (enabled.matchCase) controls.matchCase = matchCase;
    }
    std::uint32_t flags = 0;
    if (!FindFlagsFromControls(controls, 1, &flags) || !session.StartFind(pattern, flags)) {
      std::fprintf(io.err, "korvane-cli: the find could not be started\n");
      return kExitInternal;
    }
    session.WaitForIdle();
    // The find's report line ("Find1 for '...' is finished in ...") as the
    // status bar would show it.
    const std::vector<LogLine> log = document.GetLog().Lines();
    if (!log.empty()) std::fprintf(io.err, "korvane-cli: %s\n", ShownText(log.back().text).c_str());
    const FindResult& result = state->Result(FindSlotNumber(flags) - 1);
    OutputBuffer out(io.out);
    // One row a line: each row's text is shown with its controls escaped.
    const StringW rows = ResultListText(result, document.AddressWidth());
    for (std::size_t begin = 0; begin < rows.size();) {
      std::size_t end = rows.find(u'\n', begin);
      if (end == StringW::npos) end = rows.size();
      out.Line(ShownText(std::u16string_view(rows).substr(begin, end - begin)));
      begin = end + 1;
    }
    out.Flush();
    return out.Failed() ? kExitInternal : kExitOk;
  });
}

}  // namespace kv::cli
