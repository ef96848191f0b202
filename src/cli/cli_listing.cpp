// listing FILE [OPEN OPTIONS] [--from ADDR] [--to ADDR]
//
// Prints every line the listing walk yields, as the listing window's zones
// would show them in text: address, kind, bytes of body lines, text (and the
// on-line comment of a body line). The document is printed after the parse
// run and the scans have ended, so the output does not depend on timing
// (the reference scan adds fn_ names and code at call targets).
//
// --from starts at the first line of the line that holds ADDR; --to stops
// before the first line whose address is ADDR or higher. Closed collapses
// show as the window shows them: the lines of their first address only.
// The walker holds the markup lock for a batch of lines and is then made
// anew at the position it reached, as the listing window does for each page.
#include <optional>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_document_run.h"
#include "cli/cli_open.h"
#include "cli/cli_output.h"
#include "document/comment.h"
#include "document/file_document.h"
#include "listing/diza.h"
#include "listing/diza_line.h"
#include "listing/diza_line_set.h"
#include "listing/diza_walk.h"
#include "listing/walk_line_text.h"

namespace kv::cli {
namespace {

constexpr int kLinesPerWalk = 4096;

// Writes walked lines in the tab form of FormatWalkLine straight into the
// output. A body line is made as MakeWalkLineText makes it, but through the
// walker's own line object, which serves all the lines of its region and has
// already decoded the line when the walker asks for its length: a listing of
// millions of lines makes one object per region and decodes each line once.
// Other lines (comments, names, on-line comment lines) go through
// MakeWalkLineText.
class LineWriter {
 public:
  LineWriter(FileDocument& document, OutputBuffer& out) : document_(document), out_(out) {}

  void Write(BBDizaWalk& walk) {
    const DIZA_POS& at = walk.Position();
    if (at.IsEmpty() || at.address < 0) return;
    if (IsDizaBodyGroup(DizaLineGroup(at.line))) {
      WriteBody(walk);
    } else if (MakeWalkLineText(document_, at, &line_)) {
      Emit(line_.addressText, line_.kind, nullptr, 0, line_.text, line_.online);
    }
  }

 private:
  void WriteBody(BBDizaWalk& walk) {
    const DIZA_POS& at = walk.Position();
    BDizaBodyLine* body = walk.BodyLine();
    if (body == nullptr) return;
    body->MakeText();
    const std::int32_t length = body->LineLength();
    online_.clear();
    if (const char16_t* online = document_.OnlineComments().TextAt(at.address)) {
      online_ = BComment::LineOf(online, 0);
    }
    const char* kind = DizaLineKindName(body->Attributes());
    if (*kind == '\0') kind = DizaLineKindName(at.line);
    const AddressText address = document_.TextOf(at.address);
    Emit(address.View(), kind, body->Bytes(), static_cast<std::size_t>(length), body->Text(), online_);
  }

  void Emit(std::u16string_view address, const char* kind, const std::uint8_t* bytes, std::size_t count,
            std::u16string_view text, std::u16string_view online) {
    out_.AppendUtf16(address);
    out_.Append("\t");
    out_.Append(kind);
    out_.Append("\t");
    out_.AppendHex(bytes, count);
    out_.Append("\t");
    out_.AppendUtf16(text);
    if (!online.empty()) {
      out_.Append("\t; ");
      out_.AppendUtf16(online);
    }
    out_.EndLine();
  }

  FileDocument& document_;
  OutputBuffer& out_;
  WalkLineText line_;
  StringW online_;
};

// Prints the lines from the walk's start; false when the output failed.
bool PrintListing(FileDocument& document, std::optional<Address> from, std::optional<Address> to,
                  OutputBuffer& out) {
  DIZA_POS position = kEmptyPosition;
  {
    DizaWalk walk(document);
    if (from ? !walk.SetAddress(*from) : !walk.SetFirstLine()) return true;
    position = walk.Position();
  }
  LineWriter writer(document, out);
  for (bool more = true; more;) {
    DizaWalk walk(document);
    if (!walk.SetPosition(position)) break;
    for (int n = 0; n < kLinesPerWalk; ++n) {
      const DIZA_POS& at = walk.Position();
      if (to && at.address >= *to) {
        more = false;
        break;
      }
      writer.Write(walk);
      if (!walk.Next()) {
        more = false;
        break;
      }
    }
    position = walk.Position();
  }
  out.Flush();
  return !out.Failed();
}

}  // namespace

int RunListing(const Arguments& args, const CommandIo& io) {
  Arguments rest = args;
  const OpenOptions open = ParseOpenOptions(rest);
  std::optional<Address> from;
  std::optional<Address> to;
  Arguments positionals;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == "--from" || rest[i] == "--to") {
      if (i + 1 >= rest.size()) throw UsageError{rest[i] + " needs a value"};
      (rest[i] == "--from" ? from : to) = ParseHexAddress(rest[i + 1], "address for " + rest[i]);
      ++i;
    } else {
      positionals.push_back(rest[i]);
    }
  }
  CheckPositionals("listing", positionals, 1, "one FILE");
  return OpenAndRun(positionals[0], open, io, [&](CliSession&, FileDocument& document) {
    OutputBuffer out(io.out);
    if (PrintListing(document, from, to, out)) return kExitOk;
    std::fprintf(io.err, "korvane-cli: the listing could not be written\n");
    return kExitInternal;
  });
}

}  // namespace kv::cli
