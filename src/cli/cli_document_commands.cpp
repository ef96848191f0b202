// The commands that print what the parsers know and what a document holds:
// parsers, probe, log, segments, names. Fields are tab-separated; numbers are
// in adaptive hexadecimal, addresses in the document's address text.
//
//   parsers        title, "main" or "second", identifier (hex, 0 for none)
//   probe FILE     title, base address, code size (16/32/64/data), flags (hex)
//   log FILE       the document log, error lines prefixed by "error: "
//   segments FILE  address, offset, file size, size, code size, name
//   names FILE     address, kind character, name
#include <cstdio>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_document_run.h"
#include "cli/cli_open.h"
#include "cli/cli_output.h"
#include "document/global_name.h"
#include "foundation/path_text.h"
#include "platform/lock.h"

namespace kv::cli {
namespace {

// Takes FILE and the open options; opens the document and runs print on it
// when it is ready.
template <typename Print>
int RunOnDocument(const char* name, Arguments args, const CommandIo& io, Print print) {
  const OpenOptions open = ParseOpenOptions(args);
  CheckPositionals(name, args, 1, "one FILE");
  return OpenAndRun(args[0], open, io, [&print](CliSession&, FileDocument& document) {
    print(document);
    return kExitOk;
  });
}

}  // namespace

int RunParsers(const Arguments& args, const CommandIo& io) {
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  if (!rest.empty()) throw UsageError{"parsers takes no arguments besides --parsers DIR"};
  CliSession session(open.parserDir, io.err);
  for (const auto& parser : session.Parsers().MainParsers()) {
    PrintLine(io.out, ShownText(parser->Title()) + "\tmain\t" + HexText(parser->Id()));
  }
  for (const auto& parser : session.Parsers().SecondParsers()) {
    PrintLine(io.out, ShownText(parser->Title()) + "\tsecond\t" + HexText(parser->Id()));
  }
  // Parser files that failed to load are reported as the start log says.
  for (const LogLine& line : session.StartLog().Lines()) {
    const std::string text = ShownText(line.text);
    if (text.find("ERROR: ") != std::string::npos) std::fprintf(io.err, "%s\n", text.c_str());
  }
  return kExitOk;
}

int RunProbe(const Arguments& args, const CommandIo& io) {
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  if (rest.size() != 1 || (rest[0].size() > 1 && rest[0][0] == '-')) throw UsageError{"probe takes one FILE"};
  CliSession session(open.parserDir, io.err);
  OpenRecord record;
  OpenDialogModel dialog(session.Parsers(), record);
  dialog.SetFileName(StringW(PathToText(rest[0])));
  if (!dialog.FileExists()) {
    std::fprintf(io.err, "korvane-cli: %s: cannot be opened: %s\n", ShownText(PathToText(rest[0])).c_str(),
                 dialog.FileProblem().c_str());
    return kExitNotReady;
  }
  for (const MainParserItem& offer : dialog.MainItems()) {
    const ParseRecord& proposal = *offer.record;
    PrintLine(io.out, ShownText(offer.parser->Title()) + "\t" + HexText(static_cast<std::uint64_t>(proposal.BaseAddress())) +
                          "\t" + CodeSizeText(proposal.CodeSize()) + "\t" + HexText(proposal.Flags()));
  }
  return kExitOk;
}

int RunLog(const Arguments& args, const CommandIo& io) {
  // The log is printed also for a document that is not ready: it says why.
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  if (rest.size() != 1 || (rest[0].size() > 1 && rest[0][0] == '-')) throw UsageError{"log takes one FILE"};
  CliSession session(open.parserDir, io.err);
  std::string reason;
  FileDocument* document = session.OpenDocument(rest[0], open, &reason);
  if (document != nullptr) {
    for (const LogLine& line : document->GetLog().Lines()) {
      PrintLine(io.out, (line.style == kLogStyleError ? "error: " : "") + ShownText(line.text));
    }
  }
  return CheckReady(document, rest[0], reason, io.err);
}

int RunSegments(const Arguments& args, const CommandIo& io) {
  return RunOnDocument("segments", args, io, [&io](const FileDocument& document) {
    LockGuard guard(document.MarkupLock());
    for (std::int32_t i = 0; i < document.SegmentCount(); ++i) {
      const KSegment* segment = document.SegmentAt(i);
      PrintLine(io.out, TextOf(document, segment->Start()) + "\t" +
                            HexText(static_cast<std::uint64_t>(segment->Offset())) + "\t" +
                            HexText(static_cast<std::uint64_t>(segment->FileSize())) + "\t" +
                            HexText(static_cast<std::uint64_t>(segment->Size())) + "\t" +
                            CodeSizeText(segment->CodeSize()) + "\t" + ShownText(segment->Name()));
    }
  });
}

int RunNames(const Arguments& args, const CommandIo& io) {
  return RunOnDocument("names", args, io, [&io](const FileDocument& document) {
    const GlobalName& names = document.Names();
    for (std::int32_t i = 0; i < names.Count(); ++i) {
      const NAME_DATA name = names.ByAddressAt(i);
      const char16_t kind[2] = {BName::KindOf(name.text), 0};
      PrintLine(io.out, TextOf(document, name.address) + "\t" + ShownText(kind) + "\t" + ShownText(name.text));
    }
  });
}

}  // namespace kv::cli
