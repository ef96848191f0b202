// The makers at the run address.
#include "listing/maker_run.h"

#include <cstdint>

#include "document/file_document.h"
#include "listing/b_maker_data.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"

namespace kv {

namespace {

// The shared path: check the run address, turn off the success report, and make count bytes, where
// -1 lets the maker pick its own end. The run address moves to the maker's end only on success.
bool RunMaker(FileDocument& document, BMaker& maker, std::int64_t count) {
  const Address run = document.RunAddress();
  if (!document.CheckAddress(run)) return false;
  maker.SetReport(false);
  if (!maker.Make(run, count)) return false;
  document.SetRunAddress(maker.End());
  return true;
}

}  // namespace

bool MakeCodeAtRun(FileDocument& document, std::int64_t count) {
  MakerCode maker(document);
  return RunMaker(document, maker, count);
}

bool MakeDumpAtRun(FileDocument& document, std::int64_t size, bool collapsed) {
  MakerDump maker(document);
  maker.SetCollapsed(collapsed);
  return RunMaker(document, maker, size);
}

bool MakeWordsAtRun(FileDocument& document, std::int64_t count) {
  // Bounds the count so that count * 2 cannot overflow int64; a count of 0 or below fails before
  // any maker is built.
  if (count <= 0 || count > INT64_MAX / 2) return false;
  MakerWord maker(document);
  maker.SetFormat(document.RunFormat());
  return RunMaker(document, maker, count * 2);
}

}  // namespace kv
