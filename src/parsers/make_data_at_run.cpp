// MakeDataAtRun: picks the maker of the element size; the word size is
// handed to MakeWordsAtRun unchanged.
#include "parsers/make_data_at_run.h"

#include <cstdint>
#include <memory>

#include "document/file_document.h"
#include "listing/b_maker_data.h"
#include "listing/maker_run.h"
#include "platform/lock.h"

namespace kv {

namespace {

// Handles sizes 1, 4 and 8 only and yields nullptr for any other; size 2 never arrives because
// words are forwarded first.
std::unique_ptr<BMakerData> DataMaker(FileDocument& document, std::int64_t elementSize) {
  switch (elementSize) {
    case 1:
      return std::make_unique<MakerByte>(document);
    case 4:
      return std::make_unique<MakerDword>(document);
    case 8:
      return std::make_unique<MakerQword>(document);
    default:
      return nullptr;
  }
}

}  // namespace

bool MakeDataAtRun(FileDocument& document, std::int64_t elementSize, std::int64_t count) {
  if (elementSize == 2) return MakeWordsAtRun(document, count);
  // Guards the byte count passed to Make: with elementSize 8, any count above INT64_MAX / 8 would
  // overflow count * elementSize.
  if (!IsDataElementSize(elementSize) || count <= 0 || count > INT64_MAX / elementSize) return false;
  LockGuard markup(document.MarkupLock());
  const Address run = document.RunAddress();
  if (!document.CheckAddress(run)) return false;
  // Never null here, since after the checks above the size is 1, 4 or 8.
  std::unique_ptr<BMakerData> maker = DataMaker(document, elementSize);
  maker->SetFormat(document.RunFormat());
  maker->SetReport(false);
  if (!maker->Make(run, count * elementSize)) return false;
  // The next call continues right after these elements.
  document.SetRunAddress(maker->End());
  return true;
}

}  // namespace kv
