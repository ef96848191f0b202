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
// The lines come from the row source of the listing window (page_rows.h),
// one row at a time through a cursor that holds the markup lock for a batch
// of lines and is then made anew at the position it reached, as the window
// does for each page; each row is written in the tab form of WriteWalkLine
// straight into the output.
#include <optional>
#include <string>

#include "cli/cli_command.h"
#include "cli/cli_document_run.h"
#include "cli/cli_open.h"
#include "cli/cli_output.h"
#include "document/file_document.h"
#include "listing/diza_walk.h"
#include "listing/page_rows.h"
#include "listing/walk_line_text.h"

namespace kv::cli {
namespace {

// Lines per walk: the walker holds the markup lock for a batch of lines and
// is then made anew at the position it reached.
constexpr int kLinesPerWalk = 4096;

// Prints the lines from the walk's start; false when the output failed.
bool PrintListing(FileDocument& document, std::optional<Address> from, std::optional<Address> to,
                  OutputBuffer& out) {
  DIZA_POS position = kEmptyPosition;
  {
    DizaWalk walk(document);
    if (from ? !walk.SetAddress(*from) : !walk.SetFirstLine()) return true;
    position = walk.Position();
  }
  PageRowOptions options;
  options.colors = false;
  options.cells = false;
  PageRow row;
  for (bool more = true; more;) {
    PageRowCursor cursor(document, position, options);
    if (cursor.IsEmpty()) break;
    for (int n = 0; n < kLinesPerWalk; ++n) {
      if (to && cursor.Position().address >= *to) {
        more = false;
        break;
      }
      cursor.Fill(row);
      if (row.made) {
        WriteWalkLine(out, row.address.View(), row.kind, row.bytes.data(), row.bytes.size(), row.text, row.online);
        out.EndLine();
      }
      if (!cursor.Next()) {
        more = false;
        break;
      }
    }
    position = cursor.Position();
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
